// Glyph atlas assets come with downloaded content. Arbitrary bytes must be
// refused or read into an atlas that writes itself back identically, answers
// its own lookups and lays out text made of its own characters.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "floatingtext/DamageTextFontLayout.h"
#include "floatingtext/DamageTextGlyphAtlas.h"
#include "floatingtext/PreparedDamageText.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

namespace resident {

namespace {
using Game::FloatingText::DamageTextFontLayout;
using Game::FloatingText::DamageTextGlyph;
using Game::FloatingText::DamageTextGlyphAtlas;
using Game::FloatingText::DamageTextLocalizedEntry;
using Game::FloatingText::PreparedDamageText;

}  // namespace

}  // namespace resident

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    DamageTextGlyphAtlas atlas;
    std::string error;
    if (!atlas.Deserialize(text, nullptr, &error)) {
        Check(!error.empty());
        return 0;
    }

    std::string written = atlas.Serialize("language.png", "shared.png");
    DamageTextGlyphAtlas again;
    Check(again.Deserialize(written, nullptr, &error));
    Check(again.Serialize("language.png", "shared.png") == written);

    std::optional<std::string> invalid;
    Check(atlas.ValidateRuntime(atlas.LanguageName(), invalid) == !invalid.has_value());

    std::u16string run;
    for (const DamageTextGlyph& g : atlas.Glyphs()) {
        DamageTextGlyph found;
        Check(atlas.TryGetGlyphById(g.glyphId, found) && found.glyphId == g.glyphId);
        if (g.character == 0) continue;
        Check(atlas.TryGetGlyph(g.character, found) && found.character == g.character);
        if (run.size() < PreparedDamageText::Capacity) run.push_back(g.character);
    }
    for (const DamageTextLocalizedEntry& e : atlas.LocalizedEntries()) {
        DamageTextLocalizedEntry found;
        Check(atlas.TryGetLocalizedEntry(e.Key(), found) == !e.Key().empty());
    }

    PreparedDamageText prepared;
    bool laidOut = DamageTextFontLayout::TryPrepare(run, &atlas, prepared);
    // Every character has a glyph, so only a run of spaces alone can fail.
    Check(laidOut || run.empty() || run.find_first_not_of(u' ') == std::u16string::npos);
    Check(prepared.GlyphCount <= PreparedDamageText::Capacity);
    return 0;
}
