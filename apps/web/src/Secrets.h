// The server's secrets: the start-up token, session ids and CSRF tokens, drawn from the operating
// system's CSPRNG through OpenSSL, and compared in constant time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zundrel::web {

/// The length of every token the server hands out: 32 symbols of 6 bits, 192 bits of chance.
inline constexpr std::size_t kTokenLength = 32;

/// `length` symbols of `A-Z a-z 0-9 _ -`, each drawn uniformly from the CSPRNG; nullopt when the
/// generator fails (the caller refuses to start or to sign in: a guessable secret is worse).
std::optional<std::string> RandomToken(std::size_t length = kTokenLength);

/// True when `given` equals `expected`; the time taken depends on the length of `expected` only.
bool SameSecret(std::string_view given, std::string_view expected);

/// The SHA-256 digest of `text`, in hexadecimal.
std::string Digest(std::string_view text);

/// The HMAC-SHA-256 of `message` under `key`, as a token (URL-safe base64, no padding).
std::string SignedToken(std::string_view key, std::string_view message);

} // namespace zundrel::web
