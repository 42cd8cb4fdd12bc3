// Build-time generator: turns files into C++ byte arrays.
//
//   embed <out.cpp> <symbol> <file> [--brotli]
//
// Writes a translation unit that defines `extern const std::string_view <symbol>` (a qualified name
// such as talmir::assets::index_html) holding the file's bytes, Brotli-compressed when asked.
#include <brotli/encode.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string compress(const std::string& data) {
  std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 64);
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &size, out.data()))
    throw std::runtime_error("brotli compression failed");
  return {reinterpret_cast<const char*>(out.data()), size};
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 4) {
    std::cerr << "usage: embed <out.cpp> <symbol> <file> [--brotli]\n";
    return 2;
  }
  const std::string symbol = argv[2];
  std::string data = read_file(argv[3]);
  if (argc > 4 && std::string(argv[4]) == "--brotli") data = compress(data);

  const auto split = symbol.rfind("::");
  const std::string ns = split == std::string::npos ? "" : symbol.substr(0, split);
  const std::string name = split == std::string::npos ? symbol : symbol.substr(split + 2);

  std::ostringstream src;
  src << "// Generated from " << argv[3] << "; do not edit.\n#include <string_view>\n";
  if (!ns.empty()) src << "namespace " << ns << " {\n";
  // A string literal of hex escapes, so the view is constant-initialised (no start-up work).
  src << "extern const std::string_view " << name << ";\nconstexpr std::string_view " << name << "{\n\"";
  static constexpr char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i && i % 32 == 0) src << "\"\n\"";
    const auto byte = static_cast<unsigned char>(data[i]);
    src << "\\x" << hex[byte >> 4] << hex[byte & 15];
  }
  src << "\",\n" << data.size() << "};\n";
  if (!ns.empty()) src << "}  // namespace " << ns << "\n";

  std::ofstream(argv[1], std::ios::binary) << src.str();
  return 0;
} catch (const std::exception& e) {
  std::cerr << "embed: " << e.what() << '\n';
  return 1;
}
