/*
 * Tests the path from a request URI to a served response. request_path decodes the URI into a
 * path, lookup finds a table key with fallbacks, brotli_decompress unpacks the stored bytes, and
 * content_type picks the type. For HTML keys, policy_for_page then fills the nonce tokens and
 * builds the policy placed in the page. The helpers turn a policy into a directive map, read the
 * checked-in start page, build stored Brotli streams by hand and hand out counting nonces, so the
 * results are predictable. respond_from collects log lines alongside each response.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "assets/asset_server.hpp"
#include "assets/asset_table.hpp"
#include "assets/csp.hpp"
#include "assets/request.hpp"
#include "assets/respond.hpp"
#include "config/config.hpp"

namespace talmir::assets {
namespace embedded {
// The compressed start page built into the program; tests read it directly, both to check it and
// to make corrupt variants of it.
extern const std::string_view index_html_br;
}

namespace {

using Directives = std::map<std::string, std::vector<std::string>>;

// A rendered policy as a map, so that tests do not depend on the order of directives.
Directives directives(std::string_view policy) {
  Directives out;
  std::stringstream pieces{std::string(policy)};
  // Splits on ';' and keys each piece by its first word. A repeated name keeps only its last
  // values, and a piece holding only spaces lands under the empty name.
  for (std::string piece; std::getline(pieces, piece, ';');) {
    std::istringstream words(piece);
    std::string name;
    words >> name;
    out[name] = {std::istream_iterator<std::string>(words), {}};
  }
  return out;
}

std::string start_page() {
  // Three parent_path steps from TALMIR_TEST_DATA reach the directory holding assets/index.html.
  // The file is read in binary mode so the bytes compare exactly with served output.
  const auto root = std::filesystem::path(TALMIR_TEST_DATA).parent_path().parent_path().parent_path();
  std::ifstream in(root / "assets" / "index.html", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A Brotli stream holding `data` in one uncompressed meta-block (up to 64 KiB), so tests can store pages
// of their own: window bits 16, a 4-nibble length, the raw bytes, then an empty last meta-block.
std::string stored_brotli(std::string_view data) {
  // Needs at least one byte, since size() - 1 is stored. With 5 bytes, (4 << 4) | (1 << 20) =
  // 0x100040, written low byte first as 40 00 10.
  const std::uint32_t header = (static_cast<std::uint32_t>(data.size() - 1) << 4) | (1u << 20);
  std::string out{char(header & 0xFF), char((header >> 8) & 0xFF), char((header >> 16) & 0xFF)};
  out += data;
  // Without this closing byte the stream is incomplete, and the corrupt-data test shows that
  // brotli_decompress rejects a cut-off stream.
  out += '\x03';
  return out;
}

// Nonces 1, 2, 3, ... so that tests can tell which token got which.
NonceSource counter() {
  // The count lives inside the lambda, so each NonceSource that counter() returns starts again at
  // 1.
  return [n = std::uint64_t{0}]() mutable { return ++n; };
}

struct Served {
  Result<Response> response;
  std::vector<std::string> log;
};

Served respond_from(const AssetTable& table, std::string_view uri) {
  std::vector<std::string> log;
  // Each call gets the configured policy and a fresh counter, so the nonces in any one response
  // start at 1.
  auto response = respond(
      table, config::get().csp, uri, [&](std::string_view line) { log.emplace_back(line); }, counter());
  return {std::move(response), std::move(log)};
}

// The policy in the meta element of a served page.
std::string meta_policy(const std::string& body) {
  std::smatch m;
  // An empty result means the body has no policy meta element.
  if (!std::regex_search(body, m, std::regex(R"re(http-equiv="Content-Security-Policy" content="([^"]*)")re")))
    return {};
  return m[1].str();
}

// The start page as served, with its nonces and policy back in token form.
std::string with_tokens(std::string body) {
  // Every content attribute is reset, not only the policy one. This is exact for the start page
  // because its only content attribute is the policy's, and its only nonce is the style one.
  body = std::regex_replace(body, std::regex(R"(content="[^"]*")"), R"(content="__ZORVA_CSP__")");
  return std::regex_replace(body, std::regex(R"(nonce="\d+")"), R"(nonce="__ZORVA_STYLE_NONCE__")");
}

TEST(AssetsRequest, RequestPath) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"zorva://localhost", "index.html"},
      {"zorva://localhost/", "index.html"},
      {"zorva://localhost/index.html?x=1#top", "index.html"},
      {"zorva://localhost/about", "about"},
      {"zorva://localhost/about#x?y", "about"},
      {"zorva://localhost/docs/guide/", "docs/guide"},
      {"zorva://localhost/%69ndex.html", "index.html"},
      {"zorva://localhost/a%20b%2", "a b%2"},
      {"zorva://localhost/%zz", "%zz"},
      {"zorva://localhost/%FFx%C3%A9", "\uFFFDx\u00E9"},
      {"zorva://localhost%C3%A9x", "x"},
      {"http://localhost:5003/page", "index.html"},
      {"", "index.html"},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(request_path(uri), path) << uri;
}

TEST(AssetsRequest, ContentType) {
  const std::string page = start_page();
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // Recognised content can override the suffix: PNG bytes under picture.css give image/png, and
  // XML is found without any suffix. HTML under .svg still gets the SVG type, though. Otherwise
  // the last suffix decides, and an unknown suffix or none gives text/html; dir.v2/file shows that
  // a dot in a directory name is not a suffix.
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"index.html", page, "text/html"},
      {"about", page, "text/html"},  // detected from the content
      {"logo.svg", page, "image/svg+xml"},
      {"logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", "image/svg+xml"},
      {"picture.css", png, "image/png"},
      {"feed", "<?xml version=\"1.0\"?><a/>", "application/xml"},
      // plain text, nothing definite, or nothing at all: the suffix decides
      {"app.css", "body { margin: 0; }", "text/css"},
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"a.csv", "1,2", "text/csv"},
      {"favicon.ico", "\x01\x02\xff\xfe", "image/vnd.microsoft.icon"},
      {"main.js", "let a = 1;", "text/javascript"},
      {"main.mjs", "", "text/javascript"},
      {"data.json", "{\"a\": 1}", "application/json"},
      {"data.jsonld", "{}", "application/ld+json"},
      {"clip.mp4", "\x01\x02\xff", "video/mp4"},
      {"doc.rtf", "x", "application/rtf"},
      {"notes.txt", "hello", "text/plain"},
      {"blob.bin", "\x01\x02\xff\xfe", "application/octet-stream"},
      {"archive.tar.unknown", "hello", "text/html"},
      {"README", "hello", "text/html"},
      {"dir.v2/file", "hello", "text/html"},
  };
  for (const auto& [path, body, type] : cases) EXPECT_EQ(content_type(path, body), type) << path;
}

TEST(AssetsTable, EmbeddedStartPage) {
  const std::string page = start_page();
  EXPECT_EQ(page.size(), 1093u);
  EXPECT_EQ(brotli_decompress(embedded::index_html_br), page);
  // Keys start with '/', so the bare name is not found; lookup adds the slash itself, as the
  // fallback rows show.
  EXPECT_EQ(AssetTable::embedded().get("/index.html"), page);
  EXPECT_FALSE(AssetTable::embedded().get("index.html"));
  // The embedded table has no CSP hashes, so the start page's policy is built from nonces alone.
  EXPECT_TRUE(AssetTable::embedded().global_hashes().empty());
  EXPECT_TRUE(AssetTable::embedded().html_hashes("/index.html").empty());
}

TEST(AssetsTable, StartPageElements) {
  const std::string page = start_page();
  std::vector<std::string> tags;
  const std::regex tag(R"(<[^>]*>)");
  // Collects every tag in order, so any added, removed or reordered element fails the test,
  // including the two tokens the server fills.
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator(); ++it)
    tags.push_back(it->str());
  const std::vector<std::string> expected{"<!DOCTYPE html>",
                                          "<html>",
                                          "<head>",
                                          "<meta charset=\"UTF-8\">",
                                          "<title>",
                                          "</title>",
                                          "<style nonce=\"__ZORVA_STYLE_NONCE__\">",
                                          "</style>",
                                          "<meta http-equiv=\"Content-Security-Policy\" content=\"__ZORVA_CSP__\">",
                                          "</head>",
                                          "<body>",
                                          "<div class=\"loader\">",
                                          "<div class=\"spinner\">",
                                          "</div>",
                                          "<h2>",
                                          "</h2>",
                                          "</div>",
                                          "</body>",
                                          "</html>"};
  EXPECT_EQ(tags, expected);
  EXPECT_NE(page.find("<title>Loading...</title>"), std::string::npos);
  EXPECT_NE(page.find("<h2>Starting Server...</h2>"), std::string::npos);
}

TEST(AssetsTable, CorruptDataIsMissing) {
  const std::string_view good = embedded::index_html_br;
  const std::string truncated(good.substr(0, good.size() / 2));
  const std::string trailing = std::string(good) + "x";
  // Foreign text, a cut-off stream, bytes after the end and empty input must each give no value
  // rather than partial output.
  for (std::string_view bad : {std::string_view("not brotli at all"), std::string_view(truncated),
                               std::string_view(trailing), std::string_view()})
    EXPECT_FALSE(brotli_decompress(bad));
}

TEST(AssetsServe, StartPageUris) {
  const std::string page = start_page();
  struct Case {
    std::string_view uri;
    std::vector<std::string> log;
    std::string_view type;
  };
  // Every URI must serve the start page. A path other than index.html misses, logs one fallback
  // line, finds <path>.html missing too, and ends at the start page. The type still follows the
  // requested name, so logo.svg stays image/svg+xml.
  const Case cases[] = {
      {"zorva://localhost", {}, "text/html"},
      {"zorva://localhost/", {}, "text/html"},
      {"zorva://localhost/index.html?x=1#top", {}, "text/html"},
      {"zorva://localhost/%69ndex.html", {}, "text/html"},
      {"zorva://localhost/about", {"Asset `about` not found; fallback to about.html"}, "text/html"},
      {"zorva://localhost/logo.svg", {"Asset `logo.svg` not found; fallback to logo.svg.html"}, "image/svg+xml"},
      {"http://localhost:5003/", {}, "text/html"},
  };
  for (const auto& c : cases) {
    auto served = respond_from(AssetTable::embedded(), c.uri);
    ASSERT_TRUE(served.response) << c.uri;
    const Response& r = served.response.value();
    EXPECT_EQ(served.log, c.log) << c.uri;
    EXPECT_EQ(r.content_type, c.type) << c.uri;
    // with_tokens undoes the filled values, so equality with the file shows nothing else changed;
    // the next check shows that no token was left unfilled.
    EXPECT_EQ(with_tokens(r.body), page) << c.uri;
    EXPECT_EQ(r.body.find("__ZORVA_"), std::string::npos) << c.uri;
  }
}

TEST(AssetsServe, Fallbacks) {
  const std::string_view page = embedded::index_html_br;
  // /broken holds bytes that do not decompress, so a request for it is treated as missing.
  const AssetTable table({{"/about.html", page},
                          {"/docs/index.html", page},
                          {"/broken", "corrupt"},
                          {"/broken.html", page},
                          {"/index.html", page}},
                         {}, {});
  // The rows trace the lookup order: the exact key, then <path>.html, then <path>/index.html, then
  // /index.html, with a single log line once the exact key fails. A leading slash in the path is
  // not doubled.
  const std::tuple<std::string_view, std::string_view, std::vector<std::string>> cases[] = {
      {"about", "/about.html", {"Asset `about` not found; fallback to about.html"}},
      {"about.html", "/about.html", {}},
      {"docs", "/docs/index.html", {"Asset `docs` not found; fallback to docs.html"}},
      {"broken", "/broken.html", {"Asset `broken` not found; fallback to broken.html"}},
      {"/index.html", "/index.html", {}},
      {"nowhere", "/index.html", {"Asset `nowhere` not found; fallback to nowhere.html"}},
  };
  for (const auto& [path, key, log] : cases) {
    std::vector<std::string> lines;
    auto found = lookup(table, path, [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(found) << path;
    EXPECT_EQ(found->key, key) << path;
    EXPECT_EQ(lines, log) << path;
  }
}

TEST(AssetsServe, NothingFound) {
  // A corrupt start page and an empty table both leave the last fallback empty, so respond returns
  // the error text instead of a response.
  const AssetTable corrupt_start({{"/index.html", "corrupt"}}, {}, {});
  const AssetTable empty({}, {}, {});
  for (const AssetTable* table : {&corrupt_start, &empty}) {
    auto served = respond_from(*table, "zorva://localhost/");
    ASSERT_FALSE(served.response);
    EXPECT_EQ(served.response.error(), "Could not get requested file.");
  }
}

TEST(AssetsServe, NonHtmlFileIsServedAsStored) {
  // The embedded bytes under a non-HTML key: no nonce or policy goes in.
  const AssetTable table({{"/page.txt", embedded::index_html_br}}, {}, {});
  auto served = respond_from(table, "zorva://localhost/page.txt");
  ASSERT_TRUE(served.response);
  EXPECT_EQ(served.response.value().body, start_page());
  // HTML content outranks the .txt suffix here, unlike .svg in the content-type rows.
  EXPECT_EQ(served.response.value().content_type, "text/html");
}

TEST(AssetsPolicy, StartPage) {
  // serve uses the embedded table with its own nonce source, so the nonce is read back from the
  // body rather than predicted.
  auto served = serve("zorva://localhost", nullptr);
  ASSERT_TRUE(served);
  const std::string& body = served.value().body;
  std::smatch style;
  ASSERT_TRUE(std::regex_search(body, style, std::regex(R"re(<style nonce="(\d+)">)re")));

  const Directives configured = directives(config::get().csp);
  Directives expected = configured;
  // Every other directive passes through from the configuration unchanged; style-src ends with the
  // page's single nonce.
  expected["style-src"] = {"'self'", "'unsafe-inline'", "'nonce-" + style[1].str() + "'"};
  EXPECT_EQ(directives(meta_policy(body)), expected);
  // Round-tripping through stoull shows the nonce is a plain decimal number, with no sign or
  // leading zeros.
  EXPECT_EQ(std::to_string(std::stoull(style[1].str())), style[1].str());

  auto again = serve("zorva://localhost", nullptr);
  ASSERT_TRUE(again);
  // A second request gives a different body, so each serve draws a new nonce.
  EXPECT_NE(again.value().body, body);
}

TEST(AssetsPolicy, Nonces) {
  struct Case {
    std::string_view name;
    std::string body;
    std::string_view configured;
    std::string expected_body;
    Directives expected;
  };
  // Style tokens take nonces in document order, and every script token is numbered before any
  // style token, which is why the body reads "2 1". A directive that receives nonces is created if
  // absent and gains 'self' if it lacks it, placed after its existing values and before the
  // nonces. With no nonce tokens the policy is left as configured. Directives are trimmed, and a
  // repeated name keeps the later one.
  const Case cases[] = {
      {"two style tokens, in order",
       "<style nonce=\"__ZORVA_STYLE_NONCE__\"></style><style nonce=\"__ZORVA_STYLE_NONCE__\"></style>",
       "style-src 'unsafe-inline'",
       "<style nonce=\"1\"></style><style nonce=\"2\"></style>",
       {{"style-src", {"'unsafe-inline'", "'self'", "'nonce-1'", "'nonce-2'"}}}},
      {"script nonces first, created directive gets 'self'",
       "__ZORVA_STYLE_NONCE__ __ZORVA_SCRIPT_NONCE__",
       "default-src 'self'",
       "2 1",
       {{"default-src", {"'self'"}}, {"script-src", {"'self'", "'nonce-1'"}}, {"style-src", {"'self'", "'nonce-2'"}}}},
      {"no tokens: policy unchanged",
       "<p>__ZORVA_CSP__</p>",
       "script-src 'none'",
       "<p>__ZORVA_CSP__</p>",
       {{"script-src", {"'none'"}}}},
      {"later duplicate replaces, spaces trimmed",
       "__ZORVA_SCRIPT_NONCE__",
       " script-src a ;img-src b;  script-src 'self' c ; ",
       "1",
       {{"script-src", {"'self'", "c", "'nonce-1'"}}, {"img-src", {"b"}}}},
  };
  for (const auto& c : cases) {
    std::string body = c.body;
    // body is rewritten in place and the policy is returned; the __ZORVA_CSP__ token is left alone
    // here, as the third row shows.
    const std::string policy = policy_for_page(body, c.configured, {}, {}, counter());
    EXPECT_EQ(body, c.expected_body) << c.name;
    EXPECT_EQ(directives(policy), c.expected) << c.name;
  }
}

TEST(AssetsPolicy, HashesFollowNoncesGlobalFirst) {
  const std::vector<CspHash> global{{CspHash::Kind::script, "'sha256-g'"}, {CspHash::Kind::style, "'sha256-gs'"}};
  const std::vector<CspHash> file{{CspHash::Kind::script, "'sha256-f'"}};
  std::string body = "__ZORVA_SCRIPT_NONCE__";
  // Hashes go after nonces, global ones before per-file ones, each into the directive of its kind.
  // A style hash alone still creates style-src with 'self'.
  const std::string policy = policy_for_page(body, "script-src 'self'", global, file, counter());
  EXPECT_EQ(directives(policy), (Directives{{"script-src", {"'self'", "'nonce-1'", "'sha256-g'", "'sha256-f'"}},
                                            {"style-src", {"'self'", "'sha256-gs'"}}}));
}

TEST(AssetsPolicy, ServedPageOfItsOwn) {
  const std::string page =
      "<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\" content=\"__ZORVA_CSP__\"><p>__ZORVA_CSP__ \xFF</p>"
      "<style nonce=\"__ZORVA_STYLE_NONCE__\"></style><style nonce=\"__ZORVA_STYLE_NONCE__\"></style>";
  const std::string stored = stored_brotli(page);
  // The hand-built stream must round-trip first, so a later failure cannot come from the helper.
  ASSERT_EQ(brotli_decompress(stored), page);
  // The second argument holds hashes for every HTML page and the third holds hashes per key; both
  // end up in this page's style-src.
  const AssetTable table({{"/page.html", stored}}, {{CspHash::Kind::style, "'sha256-g'"}},
                         {{"/page.html", {{CspHash::Kind::style, "'sha256-f'"}}}});

  // Because the key ends in .html, the page goes through nonce and policy filling, unlike the .txt
  // key above.
  auto served = respond_from(table, "zorva://localhost/page.html");
  ASSERT_TRUE(served.response);
  const std::string& body = served.response.value().body;
  EXPECT_EQ(served.response.value().content_type, "text/html");
  EXPECT_EQ(
      directives(meta_policy(body))["style-src"],
      (std::vector<std::string>{"'self'", "'unsafe-inline'", "'nonce-1'", "'nonce-2'", "'sha256-g'", "'sha256-f'"}));
  // Only the first policy token is filled; the body is read as UTF-8.
  EXPECT_NE(body.find("<p>__ZORVA_CSP__ \uFFFD</p><style nonce=\"1\"></style><style nonce=\"2\"></style>"),
            std::string::npos);
}

TEST(AssetsIcon, DefaultIcon) {
  const auto icon = default_icon_rgba();
  // 32 by 32 pixels at 4 bytes each.
  ASSERT_EQ(icon.size(), 4096u);
  int light = 0;
  std::set<std::tuple<int, int, int>> brightest;
  int max_sum = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Pixel (x, y) starts at byte (y*32 + x)*4, so (1, 2) starts at byte 260.
      const std::uint8_t* p = &icon[(y * 32 + x) * 4];
      EXPECT_EQ(p[3], 255) << x << "," << y;
      // A pixel counts as light when all three channels are at least 100. Light pixels must sit
      // inside the band x 8–22, y 13–16, and every other pixel must be near black.
      if (std::min({p[0], p[1], p[2]}) >= 100) {
        ++light;
        EXPECT_TRUE(x >= 8 && x <= 22 && y >= 13 && y <= 16) << x << "," << y;
      } else {
        EXPECT_LE(std::max({p[0], p[1], p[2]}), 20) << x << "," << y;
      }
      max_sum = std::max(max_sum, p[0] + p[1] + p[2]);
    }
  }
  EXPECT_EQ(light, 37);
  // Pins the exact colour sum of the brightest pixel, so a colour change shows up even when the
  // shape stays the same.
  EXPECT_EQ(max_sum, 186 + 187 + 187);
}

}  // namespace
}  // namespace talmir::assets
