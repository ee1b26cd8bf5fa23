/*
 * Returns a glyph run to its empty state, atlas pointer included, before its next use.
 */
#include "floatingtext/PreparedDamageText.h"

namespace resident::Game::FloatingText {

void PreparedDamageText::Clear() {
    Atlas = nullptr;
    HasText = false;
    HasLayout = false;
    MissingGlyph = false;
    GlyphCount = 0;
    TotalWidth = 0;
}

}  // namespace resident::Game::FloatingText
