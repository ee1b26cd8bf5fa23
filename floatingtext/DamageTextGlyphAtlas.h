#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/graphics/Texture2D.h"
#include "host/math/Color.h"
#include "host/math/Rect.h"
#include "host/math/Vector.h"
#include "host/object/Object.h"

namespace resident {

namespace host {
class PropertyBlock;
}  // namespace host

namespace Game::FloatingText {

enum class GlyphRenderMode : std::int32_t { LanguageSdfGlyph = 0, ColorSprite = 1, SharedSdfGlyph = 2 };

struct DamageTextGlyph {
    std::uint32_t glyphId = 0;
    char16_t character = 0;
    host::Rect uvRect;
    host::Vec2 sizeScale;
    host::Vec2 bearing;
    float advance = 0;
    GlyphRenderMode renderMode = GlyphRenderMode::LanguageSdfGlyph;
};

class DamageTextLocalizedEntry {
public:
    DamageTextLocalizedEntry() = default;
    DamageTextLocalizedEntry(std::string key, std::string text, bool hasColorOverride, host::Color color)
        : _key(std::move(key)), _text(std::move(text)), _hasColorOverride(hasColorOverride), _color(color) {}

    const std::string& Key() const { return _key; }
    const std::string& Text() const { return _text; }
    bool HasColorOverride() const { return _hasColorOverride; }
    host::Color Color() const { return _color; }

private:
    std::string _key;
    std::string _text;
    bool _hasColorOverride = false;
    host::Color _color{0, 0, 0, 0};
};

// The per-language glyph atlas asset all floating combat text is drawn from:
// up to 128 glyph slots, the two atlas textures (referenced, not owned), the
// SDF drawing parameters and a table of localized words.
class DamageTextGlyphAtlas final : public host::Object {
public:
    static constexpr int MaxShaderGlyphs = 128;
    static constexpr int CurrentSchemaVersion = 5;

    using Object::Object;

    const std::string& LanguageName() const { return _languageName; }
    std::int32_t SchemaVersion() const { return _schemaVersion; }
    const std::string& SourceHash() const { return _sourceHash; }
    host::Texture2D* LanguageAtlasTexture() const { return _languageAtlasTexture.get(); }
    host::Texture2D* SharedAtlasTexture() const { return _sharedAtlasTexture.get(); }
    float FaceDilate() const { return _faceDilate; }
    float OutlineWidth() const { return _outlineWidth; }
    float ScaleRatio() const { return _scaleRatio; }
    float WeightBold() const { return _weightBold; }
    float OutlineSoftness() const { return _outlineSoftness; }
    float GradientScale() const { return _gradientScale; }
    float Sharpness() const { return _sharpness; }
    host::Color OutlineColor() const { return _outlineColor; }
    std::span<const DamageTextGlyph> Glyphs() const { return _glyphs; }
    std::span<const DamageTextLocalizedEntry> LocalizedEntries() const { return _localizedEntries; }
    std::int32_t LocalizedEntryLookupCount() const { return _localizedEntryLookupCount; }

    bool TryGetGlyph(char16_t character, DamageTextGlyph& glyph);
    bool TryGetGlyphById(std::uint32_t glyphId, DamageTextGlyph& glyph);
    bool TryGetLocalizedEntry(std::string_view key, DamageTextLocalizedEntry& entry);
    void ResetLookupDiagnostics() { _localizedEntryLookupCount = 0; }

    // True with no error when the atlas is usable for that language; otherwise
    // false and the first problem found.
    bool ValidateRuntime(std::string_view expectedLanguageName, std::optional<std::string>& error) const;
    void ApplyToPropertyBlock(host::PropertyBlock* properties) const;

    void SetBuildData(std::string languageName, std::int32_t schemaVersion, std::string sourceHash,
                      host::Texture2D* languageAtlasTexture, host::Texture2D* sharedAtlasTexture,
                      std::span<const DamageTextGlyph> glyphs,
                      std::span<const DamageTextLocalizedEntry> localizedEntries);
    void SetGlyphs(std::span<const DamageTextGlyph> glyphs);
    // The SDF parameters the builder writes next to the glyphs.
    void SetDrawingParameters(float faceDilate, float outlineWidth, float scaleRatio, float weightBold,
                              float outlineSoftness, float gradientScale, float sharpness, host::Color outlineColor);

    void EnsureGlyphLookup();
    void EnsureEntryLookup();

    // The serialised asset: JSON with the fields in declaration order and the
    // textures named by file (resolved by the loader).
    std::string Serialize(std::string_view languageTextureFile, std::string_view sharedTextureFile) const;
    // Fills the asset from its JSON; `resolve` is called with the language and
    // then the shared texture's file name ("" when none) and returns the texture or null. False with a message on
    // malformed data.
    bool Deserialize(std::string_view json, const std::function<host::Texture2D*(std::string_view)>& resolve,
                     std::string* error);

private:
    // Throws host::InvalidDataError; the atlas changes only once all of the text has been read.
    void Read(std::string_view json, const std::function<host::Texture2D*(std::string_view)>& resolve);

    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::string _languageName;
    std::int32_t _schemaVersion = 0;
    std::string _sourceHash;
    host::Ref<host::Texture2D> _languageAtlasTexture;
    host::Ref<host::Texture2D> _sharedAtlasTexture;
    float _faceDilate = 0.297f;
    float _outlineWidth = 0.301f;
    float _scaleRatio = 0.75f;
    float _weightBold = 0.75f;
    float _outlineSoftness = 0;
    float _gradientScale = 4;
    float _sharpness = 0;
    host::Color _outlineColor{0, 0, 0, 1};
    std::vector<DamageTextGlyph> _glyphs;
    std::vector<DamageTextLocalizedEntry> _localizedEntries;

    std::optional<std::unordered_map<char16_t, DamageTextGlyph>> _charLookup;
    std::optional<std::unordered_map<std::uint32_t, DamageTextGlyph>> _idLookup;
    std::optional<std::unordered_map<std::string, DamageTextLocalizedEntry, TransparentHash, std::equal_to<>>>
        _entryLookup;
    std::int32_t _localizedEntryLookupCount = 0;
};

// An atlas asset loaded from disk together with the two textures it names,
// which the loader owns for as long as the atlas is used.
struct DamageTextGlyphAtlasFile {
    std::unique_ptr<DamageTextGlyphAtlas> atlas;
    std::unique_ptr<host::Texture2D> languageTexture;
    std::unique_ptr<host::Texture2D> sharedTexture;

    // Reads `<path>` and the PNG files it names beside it.
    static std::optional<DamageTextGlyphAtlasFile> Load(const std::filesystem::path& path, std::string* error);
};

}  // namespace Game::FloatingText

}  // namespace resident
