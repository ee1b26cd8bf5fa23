#pragma once

#include <map>
#include <string>
#include <string_view>

namespace demo {

// The game's own term tables, delivered with the content as
// "BattleTerms_<code>" text assets ({"第 {0} 回合": "Round {0}", ...}): the
// Chinese text is the term, as in the resident layer's tables. A term the
// table lacks shows as it stands, so a missing translation is visible but
// never empty.
class DemoTerms {
public:
    // "en" for English, "zh" for the Chinese languages, "en" for the rest:
    // the content carries those two.
    static std::string CodeFor(std::string_view languageName);

    // Reads a table's JSON; false (and nothing kept) when it is not an object of strings.
    bool Load(std::string_view json, std::string* error);
    std::string Get(std::string_view term) const;
    // The term's text with "{0}" replaced by `value`.
    std::string Format(std::string_view term, std::string_view value) const;
    std::size_t size() const { return terms_.size(); }

private:
    std::map<std::string, std::string, std::less<>> terms_;
};

}  // namespace demo
