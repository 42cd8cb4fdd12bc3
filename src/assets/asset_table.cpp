/*
 * Holds the compiled-in files as Brotli streams keyed by path, plus the CSP hash lists. Files are
 * inflated only when asked for: get scans the assets and passes the stored bytes to
 * brotli_decompress, so each call pays for a full decompression and nothing is cached. html_hashes
 * is a plain map lookup kept apart from the assets.
 */
#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace talmir::assets {

namespace embedded {
extern const std::string_view index_html_br;
}

AssetTable::AssetTable(std::vector<Asset> assets, std::vector<CspHash> global_hashes,
                       std::map<std::string, std::vector<CspHash>, std::less<>> html_hashes)
    : assets_(std::move(assets)), global_hashes_(std::move(global_hashes)), html_hashes_(std::move(html_hashes)) {}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  // Linear scan with exact, case-sensitive comparison; with duplicate keys the first one wins.
  auto it = std::find_if(assets_.begin(), assets_.end(), [&](const Asset& a) { return a.key == key; });
  if (it == assets_.end()) return std::nullopt;
  return brotli_decompress(it->compressed);
}

std::span<const CspHash> AssetTable::html_hashes(std::string_view key) const {
  auto it = html_hashes_.find(key);
  if (it == html_hashes_.end()) return {};
  return it->second;
}

const AssetTable& AssetTable::embedded() {
  // Built once, on first use; function-local static initialisation is thread-safe since C++11.
  static const AssetTable table({{"/index.html", embedded::index_html_br}}, {}, {{"/index.html", {}}});
  return table;
}

std::optional<std::string> brotli_decompress(std::string_view compressed) {
  struct Destroy {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
  };
  std::unique_ptr<BrotliDecoderState, Destroy> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  auto next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::size_t available_in = compressed.size();
  std::string out;
  std::array<std::uint8_t, 4096> chunk;
  while (true) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appends what this call wrote before the result is checked, because a SUCCESS call can also
    // emit the last bytes of output.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the data is not what was stored.
        if (available_in != 0) return std::nullopt;
        return out;
      // The 4096-byte chunk filled up, so the loop continues with a fresh chunk; the decoder keeps
      // its place in the input.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      default:  // an error, or the data ends before the stream does
        return std::nullopt;
    }
  }
}

}  // namespace talmir::assets
