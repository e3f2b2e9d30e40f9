// Secrets from OpenSSL's CSPRNG, compared in constant time.
#include "Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace zundrel::web {

namespace {

// Draws random tokens, compares secrets, and computes digests and keyed signatures, with OpenSSL
// doing the cryptography. Random and signed tokens are spelled in the one alphabet below, whose
// order is that of URL-safe base64, while digests come out in hexadecimal. No function keeps state
// between calls.
constexpr std::string_view kSymbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
static_assert(kSymbols.size() == 64, "six bits a symbol, so that each byte's low bits pick one uniformly");

} // namespace

std::optional<std::string> RandomToken(std::size_t length) {
  std::vector<unsigned char> bytes(length);
  // Any result but 1 means the bytes must not be used, so no token is made from them.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  std::string token;
  token.reserve(length);
  for (unsigned char byte : bytes)
    token += kSymbols[byte & 63u];
  // Wipes the raw bytes before the vector frees them; a plain memset here could be optimized away.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return token;
}

// An empty `expected` matches nothing, not even an empty `given`.
bool SameSecret(std::string_view given, std::string_view expected) {
  // The length of a token is no secret (every token has kTokenLength symbols); its symbols are.
  if (given.size() != expected.size() || expected.empty()) return false;
  return CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

std::string Digest(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int at = 0; at < size; ++at) {
    hex += kHex[digest[at] >> 4];
    hex += kHex[digest[at] & 15];
  }
  return hex;
}

std::string SignedToken(std::string_view key, std::string_view message) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), digest.data(), &size);
  std::string token;
  // Six bits a symbol, from the digest's bits in order.
  unsigned bits = 0;
  int held = 0;
  for (unsigned int at = 0; at < size; ++at) {
    bits = (bits << 8) | digest[at];
    held += 8;
    while (held >= 6) {
      held -= 6;
      token += kSymbols[(bits >> held) & 63u];
    }
  }
  // The 32 bytes of SHA-256 are 256 bits: 42 symbols take 252, and the last 4 are shifted left by
  // 2 to fill a 43rd symbol.
  if (held > 0) token += kSymbols[(bits << (6 - held)) & 63u];
  return token;
}

} // namespace zundrel::web
