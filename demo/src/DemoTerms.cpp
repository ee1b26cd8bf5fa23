/*
 * Loads a term table from JSON and answers lookups from it. Load fills a separate map and moves it
 * into place only after the last entry has passed, so a failed load leaves the earlier table in
 * use.
 */
#include "DemoTerms.h"

#include <exception>

#include "host/json/JsonParse.h"

namespace demo {

std::string DemoTerms::CodeFor(std::string_view languageName) {
    return languageName.starts_with("Chinese") ? "zh" : "en";
}

bool DemoTerms::Load(std::string_view json, std::string* error) {
    std::map<std::string, std::string, std::less<>> terms;
    try {
        const auto document = resident::host::json::Parse(json, "battle terms");
        if (!document.is_object()) throw std::runtime_error("battle terms: expected an object");
        for (const auto& [term, text] : document.items()) {
            if (!text.is_string()) throw std::runtime_error("battle terms: " + term + ": expected a text");
            terms.emplace(term, text.get<std::string>());
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    terms_ = std::move(terms);
    return true;
}

std::string DemoTerms::Get(std::string_view term) const {
    // The map's std::less<> comparator lets the view be searched for without building a string.
    auto it = terms_.find(term);
    return it == terms_.end() ? std::string(term) : it->second;
}

std::string DemoTerms::Format(std::string_view term, std::string_view value) const {
    std::string text = Get(term);
    // Only the first "{0}" is replaced: "Round {0}" with "3" gives "Round 3".
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

}  // namespace demo
