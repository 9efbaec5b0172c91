#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// JSON text from outside (files, settings): parsed only when it nests no
/// deeper than a bound, so that nothing later (copying, printing) recurses
/// without limit; and quoted in messages by a short excerpt only.
namespace JsonReader {
/// Deeper than any file of ours nests.
constexpr int kMaxDepth = 64;

/// The value of `text`, or none with `error` saying "not valid JSON" or
/// "nested deeper than 64 levels". The depth is checked before any tree is
/// built.
std::optional<nlohmann::json> Parse(const std::string& text, std::string& error, int maxDepth = kMaxDepth,
                                    bool allowComments = false);

/// At most `maxChars` bytes of the value's JSON text (never cutting a UTF-8
/// character), with "..." where it was cut.
std::string Excerpt(const nlohmann::json& value, std::size_t maxChars = 40);
/// The same for plain text.
std::string Excerpt(const std::string& text, std::size_t maxChars = 40);
}  // namespace JsonReader

}  // namespace engine
