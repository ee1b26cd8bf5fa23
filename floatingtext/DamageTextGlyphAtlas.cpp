/*
 * Holds one language's glyph atlas: it loads and saves the asset as JSON, answers glyph and word
 * lookups, and hands textures and drawing values to a property block. Loading runs from
 * DamageTextGlyphAtlasFile::Load through Deserialize to Read, which parses into locals and then
 * commits through SetBuildData and SetDrawingParameters. The lookup maps are built on first use
 * from the glyph and entry vectors, so a setter that replaces a vector must also drop the maps
 * made from it. Loading does not run ValidateRuntime; a caller has to ask for that check itself.
 */
#include "floatingtext/DamageTextGlyphAtlas.h"

#include <array>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/Errors.h"
#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Texture2D.h"
#include "host/json/JsonDocument.h"

namespace resident::Game::FloatingText {
namespace {
// Supplies the names for ValidateRuntime's message. "Unknown" covers values outside the
// enumerators, which can arrive through SetGlyphs because it stores glyphs unchecked.
constexpr std::string_view ModeName(GlyphRenderMode mode) {
    switch (mode) {
        case GlyphRenderMode::LanguageSdfGlyph:
            return "LanguageSdfGlyph";
        case GlyphRenderMode::ColorSprite:
            return "ColorSprite";
        case GlyphRenderMode::SharedSdfGlyph:
            return "SharedSdfGlyph";
    }
    return "Unknown";
}

// The slot number alone fixes the render mode: 0..37 are shared SDF glyphs, 38..40 colour sprites,
// 41 and up language glyphs. Slot 37 is thus the last shared one. ValidateRuntime relies on the
// same split when it demands slots 0..40.
constexpr GlyphRenderMode ExpectedMode(std::uint32_t id) {
    if (id < 38) return GlyphRenderMode::SharedSdfGlyph;
    if (id <= 40) return GlyphRenderMode::ColorSprite;
    return GlyphRenderMode::LanguageSdfGlyph;
}

using host::json::Reader;

// Text members may be null (the builder's empty text); numbers may not.
constexpr host::json::Rules kAtlasRules{host::json::Keys::Exact, host::json::Null::Empty};

// Passes the fallback's own storage to Read, so whatever Read leaves untouched comes back as the
// fallback. T also selects the type the JSON value is read as.
template <class T>
T Optional(const Reader& object, std::string_view key, T fallback) {
    object.Read(key, fallback);
    return fallback;
}

// Goes through a four-float array because the asset stores colours as [r, g, b, a], the order
// Serialize writes.
host::Color Colour(const Reader& object, std::string_view key, host::Color fallback) {
    auto c = Optional(object, key, std::array<float, 4>{fallback.r, fallback.g, fallback.b, fallback.a});
    return {c[0], c[1], c[2], c[3]};
}

// Fields that are absent take zero values here; slot range, duplicates and slot modes are left to
// ValidateRuntime.
DamageTextGlyph ReadGlyph(const Reader& g) {
    DamageTextGlyph glyph;
    glyph.glyphId = Optional<std::uint32_t>(g, "glyphId", 0);
    glyph.character = static_cast<char16_t>(Optional<std::uint16_t>(g, "character", 0));
    auto uv = Optional(g, "uvRect", std::array<float, 4>{});
    glyph.uvRect = {uv[0], uv[1], uv[2], uv[3]};
    auto size = Optional(g, "sizeScale", std::array<float, 2>{});
    glyph.sizeScale = {size[0], size[1]};
    auto bearing = Optional(g, "bearing", std::array<float, 2>{});
    glyph.bearing = {bearing[0], bearing[1]};
    glyph.advance = Optional(g, "advance", 0.0f);
    // Read as a wide signed integer so that a negative or oversized number is still intact when
    // the range is tested.
    auto mode = Optional<std::int64_t>(g, "renderMode", 0);
    // Must come before the cast: a value such as 3 has no enumerator and is reported against its
    // own member instead of entering the atlas.
    if (mode < 0 || mode > 2) g.At("renderMode").Fail(host::json::OutOfRange("integer", std::to_string(mode)));
    glyph.renderMode = static_cast<GlyphRenderMode>(mode);
    return glyph;
}

DamageTextLocalizedEntry ReadEntry(const Reader& e) {
    // Anything but true leaves the entry without its own colour.
    const auto* flag = e.Find("_hasColorOverride");
    bool hasColor = flag && flag->is_boolean() && flag->get<bool>();
    auto key = Optional<std::string>(e, "_key", {});
    auto text = Optional<std::string>(e, "_text", {});
    // The colour is read whether or not the override flag is set, so an entry keeps its stored
    // colour through a load and save; HasColorOverride tells callers whether it applies.
    return {std::move(key), std::move(text), hasColor, Colour(e, "_color", {0, 0, 0, 0})};
}

// A list of the wrong kind reads as no list.
std::vector<Reader> ListOf(const Reader& root, std::string_view key) {
    auto member = root.Member(key);
    return member && member->value().is_array() ? member->Items() : std::vector<Reader>{};
}
}  // namespace

// Finds a glyph by character. On a miss the output is overwritten with a default glyph, so callers
// must use the return value and cannot rely on earlier contents. Character 0 is never indexed and
// therefore always misses.
bool DamageTextGlyphAtlas::TryGetGlyph(char16_t character, DamageTextGlyph& glyph) {
    EnsureGlyphLookup();
    auto it = _charLookup->find(character);
    glyph = it == _charLookup->end() ? DamageTextGlyph{} : it->second;
    return it != _charLookup->end();
}

// Same contract as TryGetGlyph, but it also reaches glyphs without a character, since the id map
// takes in every glyph.
bool DamageTextGlyphAtlas::TryGetGlyphById(std::uint32_t glyphId, DamageTextGlyph& glyph) {
    EnsureGlyphLookup();
    auto it = _idLookup->find(glyphId);
    glyph = it == _idLookup->end() ? DamageTextGlyph{} : it->second;
    return it != _idLookup->end();
}

// Not const, because it counts the call and may build the entry map. The entry is copied out, so
// it stays valid after the atlas is refilled.
bool DamageTextGlyphAtlas::TryGetLocalizedEntry(std::string_view key, DamageTextLocalizedEntry& entry) {
    // Counted before any test, so empty keys and misses add to the diagnostic total as well as
    // hits.
    ++_localizedEntryLookupCount;
    EnsureEntryLookup();
    if (key.empty()) {
        entry = {};
        return false;
    }
    // The map's transparent hash and comparison let a string_view be searched directly, without
    // building a std::string per lookup.
    auto it = _entryLookup->find(key);
    if (it == _entryLookup->end()) {
        entry = {};
        return false;
    }
    entry = it->second;
    return true;
}

// Builds both glyph maps in one pass. They are reset together too, so either both match _glyphs or
// both are absent.
void DamageTextGlyphAtlas::EnsureGlyphLookup() {
    if (_charLookup && _idLookup) return;
    _charLookup.emplace(_glyphs.size());
    _idLookup.emplace(_glyphs.size());
    // Duplicates resolve differently in the two maps: for an id the last glyph wins, for a
    // character the first one does. With glyphs (id 50, 'A') and (id 51, 'A'), looking up 'A'
    // gives id 50. Character 0 means the slot has no character.
    for (const auto& g : _glyphs) {
        (*_idLookup)[g.glyphId] = g;
        if (g.character != 0) _charLookup->try_emplace(g.character, g);
    }
}

// Indexes entries by key, skipping empty keys; when a key repeats, the first entry in list order
// is kept.
void DamageTextGlyphAtlas::EnsureEntryLookup() {
    if (_entryLookup) return;
    _entryLookup.emplace(_localizedEntries.size());
    for (const auto& e : _localizedEntries)
        if (!e.Key().empty()) _entryLookup->try_emplace(e.Key(), e);
}

// Checks run from cheap, atlas-wide facts to single glyphs and stop at the first failure, so the
// error names one problem only.
bool DamageTextGlyphAtlas::ValidateRuntime(std::string_view expectedLanguageName,
                                           std::optional<std::string>& error) const {
    auto fail = [&](std::string message) {
        error = std::move(message);
        return false;
    };
    if (_languageName != expectedLanguageName)
        return fail("Atlas language mismatch. Expected=" + std::string(expectedLanguageName) +
                    ", Actual=" + _languageName);
    if (_schemaVersion != CurrentSchemaVersion)
        return fail("Atlas schema mismatch. Expected=" + std::to_string(CurrentSchemaVersion) +
                    ", Actual=" + std::to_string(_schemaVersion));
    if (!_languageAtlasTexture || !_sharedAtlasTexture) return fail("Atlas texture reference is missing.");
    // The upper bound matches the slot count: 128 glyphs can fill ids 0..127 once each, and a
    // 129th could not have an id of its own.
    if (_glyphs.empty() || _glyphs.size() > static_cast<std::size_t>(MaxShaderGlyphs))
        return fail("Invalid glyph count: " + std::to_string(_glyphs.size()) + ".");
    std::vector<bool> seen(MaxShaderGlyphs, false);
    for (const auto& g : _glyphs) {
        // The range test has to stay on the left: it short-circuits before seen is indexed with an
        // id beyond its 128 elements.
        if (g.glyphId >= static_cast<std::uint32_t>(MaxShaderGlyphs) || seen[g.glyphId])
            return fail("Invalid or duplicate glyph id: " + std::to_string(g.glyphId) + ".");
        seen[g.glyphId] = true;
        GlyphRenderMode expected = ExpectedMode(g.glyphId);
        if (g.renderMode != expected)
            return fail("Glyph slot " + std::to_string(g.glyphId) + " has render mode " +
                        std::string(ModeName(g.renderMode)) + ", expected " + std::string(ModeName(expected)) + ".");
    }
    // Every shared and sprite slot must be present, so a valid atlas has at least 41 glyphs.
    // Language slots from 41 on may have gaps.
    for (int id = 0; id <= 40; ++id)
        if (!seen[static_cast<std::size_t>(id)])
            return fail("Required glyph slot " + std::to_string(id) + " is missing.");
    // Clears any message left from an earlier call, so success always comes with an empty error.
    error.reset();
    return true;
}

// Writes the atlas state into the block; a null block is ignored.
void DamageTextGlyphAtlas::ApplyToPropertyBlock(host::PropertyBlock* properties) const {
    if (!properties) return;
    host::Texture2D* shared = _sharedAtlasTexture.get();
    host::Texture2D* language = _languageAtlasTexture.get();
    // The two textures differ when missing: the shared property is left as it was in the block,
    // while the language property is set to the white texture.
    if (shared) properties->SetTexture("_TdSharedAtlas", shared);
    properties->SetTexture("_TdLanguageAtlas", language ? language : host::Texture2D::white());
    properties->SetFloat("_TdFaceDilate", _faceDilate);
    properties->SetFloat("_TdOutlineWidth", _outlineWidth);
    properties->SetFloat("_TdScaleRatioA", _scaleRatio);
    properties->SetFloat("_TdOutlineSoftness", _outlineSoftness);
    properties->SetFloat("_TdGradientScale", _gradientScale);
    // Without a texture the height is sent as 1, so the block still receives a nonzero number.
    properties->SetFloat("_TdSharedTextureHeight", shared ? static_cast<float>(shared->height()) : 1.0f);
    properties->SetFloat("_TdLanguageTextureHeight", language ? static_cast<float>(language->height()) : 1.0f);
    properties->SetFloat("_TdSharpness", _sharpness);
    properties->SetColor("_TdOutlineColor", _outlineColor);
}

// Replaces the identity, textures, glyphs and entries in one go but leaves the drawing parameters
// alone; those have their own setter.
void DamageTextGlyphAtlas::SetBuildData(std::string languageName, std::int32_t schemaVersion, std::string sourceHash,
                                        host::Texture2D* languageAtlasTexture, host::Texture2D* sharedAtlasTexture,
                                        std::span<const DamageTextGlyph> glyphs,
                                        std::span<const DamageTextLocalizedEntry> localizedEntries) {
    _languageName = std::move(languageName);
    _schemaVersion = schemaVersion;
    _sourceHash = std::move(sourceHash);
    _languageAtlasTexture = languageAtlasTexture;
    _sharedAtlasTexture = sharedAtlasTexture;
    _glyphs.assign(glyphs.begin(), glyphs.end());
    _localizedEntries.assign(localizedEntries.begin(), localizedEntries.end());
    // The maps hold copies of glyphs and entries, so keeping them would go on answering with the
    // old data. The next lookup rebuilds them.
    _charLookup.reset();
    _idLookup.reset();
    _entryLookup.reset();
    _localizedEntryLookupCount = 0;
}

// Swaps only the glyphs. The entry map and the lookup counter stay, because the localized entries
// have not changed.
void DamageTextGlyphAtlas::SetGlyphs(std::span<const DamageTextGlyph> glyphs) {
    _glyphs.assign(glyphs.begin(), glyphs.end());
    _charLookup.reset();
    _idLookup.reset();
}

// No map depends on these values, so nothing has to be reset; the next ApplyToPropertyBlock picks
// them up.
void DamageTextGlyphAtlas::SetDrawingParameters(float faceDilate, float outlineWidth, float scaleRatio,
                                                float weightBold, float outlineSoftness, float gradientScale,
                                                float sharpness, host::Color outlineColor) {
    _faceDilate = faceDilate;
    _outlineWidth = outlineWidth;
    _scaleRatio = scaleRatio;
    _weightBold = weightBold;
    _outlineSoftness = outlineSoftness;
    _gradientScale = gradientScale;
    _sharpness = sharpness;
    _outlineColor = outlineColor;
}

// The member names here must match the keys in Read, ReadGlyph and ReadEntry, or a saved value
// would fall back to its default on loading.
std::string DamageTextGlyphAtlas::Serialize(std::string_view languageTextureFile,
                                            std::string_view sharedTextureFile) const {
    using ordered = nlohmann::ordered_json;
    ordered glyphs = ordered::array();
    // Character and render mode go out as plain integers, the form ReadGlyph expects: 'A' is
    // written as 65.
    for (const auto& g : _glyphs)
        glyphs.push_back(ordered{{"glyphId", g.glyphId},
                                 {"character", static_cast<std::uint32_t>(g.character)},
                                 {"uvRect", {g.uvRect.x, g.uvRect.y, g.uvRect.width, g.uvRect.height}},
                                 {"sizeScale", {g.sizeScale.x, g.sizeScale.y}},
                                 {"bearing", {g.bearing.x, g.bearing.y}},
                                 {"advance", g.advance},
                                 {"renderMode", static_cast<std::int32_t>(g.renderMode)}});
    ordered entries = ordered::array();
    for (const auto& e : _localizedEntries)
        entries.push_back(ordered{{"_key", e.Key()},
                                  {"_text", e.Text()},
                                  {"_hasColorOverride", e.HasColorOverride()},
                                  {"_color", {e.Color().r, e.Color().g, e.Color().b, e.Color().a}}});
    // ordered_json keeps the declaration order in the file.
    ordered out;
    out["_languageName"] = _languageName;
    out["_schemaVersion"] = _schemaVersion;
    out["_sourceHash"] = _sourceHash;
    // File names come from the caller because the atlas holds only texture references and does not
    // know where they were loaded from.
    out["_languageAtlasTexture"] = languageTextureFile;
    out["_sharedAtlasTexture"] = sharedTextureFile;
    out["_faceDilate"] = _faceDilate;
    out["_outlineWidth"] = _outlineWidth;
    out["_scaleRatio"] = _scaleRatio;
    out["_weightBold"] = _weightBold;
    out["_outlineSoftness"] = _outlineSoftness;
    out["_gradientScale"] = _gradientScale;
    out["_sharpness"] = _sharpness;
    out["_outlineColor"] = {_outlineColor.r, _outlineColor.g, _outlineColor.b, _outlineColor.a};
    out["_glyphs"] = std::move(glyphs);
    out["_localizedEntries"] = std::move(entries);
    return out.dump(1) + "\n";
}

// Turns the exception from Read into a bool and a message. Only InvalidDataError is caught;
// anything else passes through to the caller. A null error pointer simply drops the message.
bool DamageTextGlyphAtlas::Deserialize(std::string_view text,
                                       const std::function<host::Texture2D*(std::string_view)>& resolve,
                                       std::string* error) {
    try {
        Read(text, resolve);
        return true;
    } catch (const host::InvalidDataError& e) {
        if (error) *error = std::string("Invalid ") + e.what();
        return false;
    }
}

void DamageTextGlyphAtlas::Read(std::string_view text,
                                const std::function<host::Texture2D*(std::string_view)>& resolve) {
    const host::json::Document json(text, "glyph atlas asset", kAtlasRules);
    const Reader& j = json.root();
    // Everything is collected in locals first; a throw from any read below leaves the atlas as it
    // was.
    std::vector<DamageTextGlyph> glyphs;
    for (const auto& g : ListOf(j, "_glyphs")) glyphs.push_back(ReadGlyph(g));
    std::vector<DamageTextLocalizedEntry> entries;
    for (const auto& e : ListOf(j, "_localizedEntries")) entries.push_back(ReadEntry(e));
    // A missing version becomes 0, which ValidateRuntime rejects because it requires
    // CurrentSchemaVersion, 5.
    auto version = Optional<std::int32_t>(j, "_schemaVersion", 0);
    auto language = Optional<std::string>(j, "_languageName", {}), hash = Optional<std::string>(j, "_sourceHash", {});
    auto languageFile = Optional<std::string>(j, "_languageAtlasTexture", {});
    auto sharedFile = Optional<std::string>(j, "_sharedAtlasTexture", {});
    // Missing drawing values fall back to what this atlas holds now: the class defaults on a new
    // atlas, such as 0.297 for face dilate, or the earlier values on a reused one.
    float faceDilate = Optional(j, "_faceDilate", _faceDilate),
          outlineWidth = Optional(j, "_outlineWidth", _outlineWidth),
          scaleRatio = Optional(j, "_scaleRatio", _scaleRatio), weightBold = Optional(j, "_weightBold", _weightBold),
          softness = Optional(j, "_outlineSoftness", _outlineSoftness),
          gradient = Optional(j, "_gradientScale", _gradientScale), sharpness = Optional(j, "_sharpness", _sharpness);
    host::Color outline = Colour(j, "_outlineColor", _outlineColor);
    // Language first, shared second: Load's resolver tells the two calls apart by order alone. An
    // empty resolve function leaves both textures null.
    host::Texture2D* languageTexture = resolve ? resolve(languageFile) : nullptr;
    host::Texture2D* sharedTexture = resolve ? resolve(sharedFile) : nullptr;
    SetBuildData(std::move(language), version, std::move(hash), languageTexture, sharedTexture, glyphs, entries);
    SetDrawingParameters(faceDilate, outlineWidth, scaleRatio, weightBold, softness, gradient, sharpness, outline);
}

// Returns the atlas together with its textures, or nullopt when the file cannot be opened or its
// JSON is invalid. A texture that did not resolve is no failure here; ValidateRuntime reports it.
std::optional<DamageTextGlyphAtlasFile> DamageTextGlyphAtlasFile::Load(const std::filesystem::path& path,
                                                                       std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot read glyph atlas asset " + path.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    DamageTextGlyphAtlasFile file;
    // The object is named after the file without its last extension, so "words.json" gives
    // "words".
    file.atlas = std::make_unique<DamageTextGlyphAtlas>(path.stem().string());
    // Counts resolver calls to choose the owner: the first fills languageTexture, the second
    // sharedTexture. It advances even when the name is refused, so a missing language texture
    // cannot shift the shared one into its place.
    int slot = 0;
    auto resolve = [&](std::string_view name) -> host::Texture2D* {
        auto& owned = slot++ == 0 ? file.languageTexture : file.sharedTexture;
        // Texture names come from the asset: only plain file names beside it are followed.
        std::filesystem::path relative(name);
        // "glyphs.png" passes, while "sub/glyphs.png" and "../glyphs.png" have a parent path and
        // resolve to null.
        if (name.empty() || relative.has_parent_path() || relative.is_absolute() || name == ".." || name == ".")
            return nullptr;
        owned = host::Texture2D::LoadPng(path.parent_path() / relative);
        return owned.get();
    };
    if (!file.atlas->Deserialize(text.str(), resolve, error)) return std::nullopt;
    // Moving the result moves only the unique_ptrs; the textures stay at the same addresses, so
    // the atlas's references to them still hold.
    return file;
}

}  // namespace resident::Game::FloatingText
