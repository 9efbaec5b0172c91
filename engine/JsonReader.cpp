#include "engine/JsonReader.h"

namespace engine::JsonReader {
namespace {

using json = nlohmann::json;

/// Walks the text without building anything, stopping at the first level
/// past the bound.
class DepthCheck : public nlohmann::json_sax<json> {
public:
    explicit DepthCheck(int maxDepth) : maxDepth(maxDepth) {}
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Enter() {
        if (++depth > maxDepth) tooDeep = true;
        return !tooDeep;
    }
    bool Leave() {
        --depth;
        return true;
    }
    int maxDepth;
    int depth = 0;
};

}  // namespace

std::optional<json> Parse(const std::string& text, std::string& error, int maxDepth, bool allowComments) {
    DepthCheck check(maxDepth);
    const bool ok = json::sax_parse(text, &check, json::input_format_t::json, true, allowComments);
    if (!ok) {
        error = check.tooDeep ? "nested deeper than " + std::to_string(maxDepth) + " levels" : "not valid JSON";
        return std::nullopt;
    }
    json value = json::parse(text, nullptr, false, allowComments);
    if (value.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    error.clear();
    return value;
}

std::string Excerpt(const std::string& text, std::size_t maxChars) {
    if (text.size() <= maxChars) return text;
    std::size_t cut = maxChars;
    // Back off continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::string Excerpt(const json& value, std::size_t maxChars) {
    // Values from outside were parsed within the depth bound, so printing
    // them does not recurse far; invalid UTF-8 is replaced, not thrown on.
    return Excerpt(value.dump(-1, ' ', false, json::error_handler_t::replace), maxChars);
}

}  // namespace engine::JsonReader
