// The files compiled into the program: Brotli-compressed bytes by absolute path, and the hash sources
// that served HTML adds to its content security policy.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::assets {

// A hash of an inline script or style, held as the source text that goes into the policy
// (for example "'sha256-...'").
struct CspHash {
  enum class Kind { script, style };
  Kind kind;
  std::string source;
};

struct Asset {
  std::string key;  // absolute path text, beginning with "/"
  std::string_view compressed;
};

class AssetTable {
 public:
  AssetTable(std::vector<Asset> assets, std::vector<CspHash> global_hashes,
             std::map<std::string, std::vector<CspHash>, std::less<>> html_hashes);

  // The file stored under exactly `key`, decompressed anew; nothing when there is no such file or
  // its data does not decompress.
  std::optional<std::string> get(std::string_view key) const;
  std::span<const CspHash> global_hashes() const { return global_hashes_; }
  // The hashes of the HTML file `key`; empty when it has none.
  std::span<const CspHash> html_hashes(std::string_view key) const;

  // The table built into the program: "/index.html", the start page, with empty hash lists.
  static const AssetTable& embedded();

 private:
  std::vector<Asset> assets_;
  std::vector<CspHash> global_hashes_;
  std::map<std::string, std::vector<CspHash>, std::less<>> html_hashes_;
};

// Decompresses a complete Brotli stream; nothing when the data is not one.
std::optional<std::string> brotli_decompress(std::string_view compressed);

}  // namespace talmir::assets
