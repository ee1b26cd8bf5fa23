/*
 * Packing works on one growing list of in-memory assets, first filled by reading and checking the
 * source tree, then split by folder into bundles that go to disk. Pack drives both halves and
 * depends on their order: problems are thrown before the first write, and the asset list is
 * encoded after the main logic joins and before the audio list does. Each output is described by
 * the next, so bundles come before the manifest that holds their digests, and the manifest before
 * the version file that holds its size and MD5. Sorted file lists, sorted bundle members and a map
 * ordered by bundle name keep the result independent of the order in which folders are read.
 */
#include "tools/lib/ContentPacker.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <nlohmann/json.hpp>

#include "crates/AssetLoaders.h"
#include "crates/BundleFile.h"
#include "crates/ContentPath.h"
#include "crates/Manifest.h"
#include "crates/VersionFile.h"
#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/Errors.h"
#include "host/crypto/Ed25519.h"
#include "host/crypto/Gzip.h"
#include "host/crypto/Hasher.h"
#include "host/graphics/Image.h"
#include "host/json/JsonDocument.h"
#include "host/json/JsonParse.h"
#include "host/object/ObjectTemplate.h"
#include "resources/AssetInfoList.h"
#include "tools/lib/AudioPacker.h"
#include "tools/lib/DamageTextAtlasBuilder.h"
#include "tools/lib/MainLogicPacker.h"
#include "tools/lib/RenderAssetPacker.h"
#include "tools/lib/ToolFiles.h"

namespace resident::crates::pack {

namespace fs = std::filesystem;
using host::crypto::ByteVector;

namespace {

// Home of the generated asset list. BundleNameOf turns it into `zpak_main`, so source files lying
// directly in this folder share that bundle.
constexpr std::string_view kMainDir = "Assets/zPak/Main";

ByteVector ReadBytes(const fs::path& path) {
    return tools::ReadFile(path);
}

void WriteBytes(const fs::path& path, host::crypto::ByteSpan bytes) {
    tools::WriteFile(path, bytes);
}

void WriteText(const fs::path& path, std::string_view text) {
    tools::WriteFile(path, text);
}

// Asset paths are split at '/' and stored in JSON, so they need forward slashes and UTF-8 on every
// platform; string() would give the native separator and encoding.
std::string Generic(const fs::path& path) {
    const auto u8 = path.generic_u8string();
    return std::string(u8.begin(), u8.end());
}

// The match is exact, case included, so `.PNG` falls through to raw. AddFile takes `.spriteatlas`
// and the extensions of RenderAssetPacker first, so they do not get here.
std::string TypeOf(std::string_view ext) {
    if (ext == ".prefab") return "template";
    if (ext == ".png") return "texture";
    if (ext == ".wav" || ext == ".ogg") return "audio";
    if (ext == ".txt" || ext == ".json") return "text";
    if (ext == Game::FloatingText::DamageTextAtlasBuilder::kAtlasExtension) return "glyphatlas";
    return "raw";
}

// One entry of the content being built. `info` is copied into the asset list first; `data` is
// moved out later, when the bundles are grouped.
struct Asset {
    std::string path;  // full asset path
    std::string type;
    ByteVector data;
    AssetInfo info;
    // Path whose folder names the bundle; empty means the asset's own. A
    // sprite goes with its atlas, because it loads from the atlas's bundle.
    std::string bundleOf;
};

// Splits at the last slash and the last dot: "Assets/UI/a.b.png" gives Dir "Assets/UI", Name "a.b"
// and Ex ".png". A leading dot starts no extension, so ".hidden" is all name with an empty Ex. The
// path must contain a slash, otherwise Dir and the file part would both be the whole string.
AssetInfo InfoOf(std::string_view fullPath) {
    const auto slash = fullPath.rfind('/');
    const std::string dir(fullPath.substr(0, slash));
    const std::string file(fullPath.substr(slash + 1));
    const auto dot = file.rfind('.');
    AssetInfo info;
    info.Dir = dir;
    info.Name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    info.Ex = dot == std::string::npos || dot == 0 ? std::string() : file.substr(dot);
    return info;
}

// Decoding serves only as a test: the pixels are dropped and the original PNG bytes are what gets
// packed.
void CheckPng(host::crypto::ByteSpan data) {
    if (!host::Image::DecodePng(data)) throw host::InvalidDataError("not a PNG image that can be decoded");
}

// A ".spriteatlas" description: {"texture": "file.png" beside it, "uiAtlas": bool,
// "sprites": [{"name", "rect": [x, y, w, h], "pivot": [x, y]}]}.
void AddAtlas(const fs::path& file, const std::string& fullPath, std::vector<Asset>& assets,
              std::vector<std::string>& consumed) {
    const ByteVector text = ReadBytes(file);
    const host::json::Document json(host::crypto::AsText(text), fullPath);
    const std::string texture = json->Get<std::string>("texture");
    const auto sprites = json->At("sprites").Items();
    // Has to come before the read below, because the name is taken from the description and joined
    // to a disk path.
    ContentPath::Check(texture, fullPath + ": texture");
    const ByteVector png = ReadBytes(file.parent_path() / texture);
    // CheckPng does not know which file it was given. The problem will be reported under the
    // atlas, so the texture's name is added here.
    try {
        CheckPng(png);
    } catch (const host::InvalidDataError& e) {
        throw host::InvalidDataError("texture " + texture + ": " + e.what());
    }
    const std::string dir = fullPath.substr(0, fullPath.rfind('/'));
    // The image is embedded in the atlas data, so its standalone asset must go. It is only noted
    // here because the walk may reach the texture before or after the atlas; CollectAssets removes
    // it at the end.
    consumed.push_back(dir + "/" + texture);
    bool uiAtlas = false;
    json->Read("uiAtlas", uiAtlas);

    Asset atlas{fullPath, "spriteatlas", {}, InfoOf(fullPath)};
    atlas.info.UIAtlas = uiAtlas;
    // The sprite list passes through as it was read. The texture name and the `uiAtlas` flag are
    // left out, since the image is encoded alongside and the flag travels in the asset info.
    nlohmann::ordered_json description{{"name", *atlas.info.Name}, {"sprites", json->At("sprites").value()}};
    atlas.data = EncodeSpriteAtlas(description.dump(), png);
    for (const auto& sprite : sprites) {
        const std::string name = sprite.Get<std::string>("name");
        // Sprites get a folder named after their atlas: "star" in Assets/UI/Icons.spriteatlas
        // becomes Assets/UI/Icons/star.sprite. The whole path is checked because the name comes
        // from the description.
        const std::string spritePath = dir + "/" + *atlas.info.Name + "/" + name + ".sprite";
        ContentPath::Check(spritePath, fullPath + ": sprite");
        Asset entry{spritePath, "sprite", {}, InfoOf(spritePath)};
        entry.info.UIAtlas = uiAtlas;
        // A sprite asset holds no pixels, just the atlas's full path and the sprite's name within
        // it.
        const std::string data = nlohmann::ordered_json{{"atlas", fullPath}, {"sprite", name}}.dump();
        entry.data.assign(data.begin(), data.end());
        // Going by its own path, the sprite above would land in bundle `ui_icons`, while its atlas
        // is in `ui`.
        entry.bundleOf = fullPath;
        assets.push_back(std::move(entry));
    }
    // Moved only after the loop, which still reads the atlas's name.
    assets.push_back(std::move(atlas));
}

// The textures a glyph atlas names must be PNG files beside it, because the
// loader finds them in the same folder of the same bundle.
void CheckGlyphAtlas(const Asset& asset, const fs::path& file) {
    std::vector<std::string> textures;
    Game::FloatingText::DamageTextGlyphAtlas atlas(*asset.info.Name);
    std::string error;
    // Parsing asks this callback for each texture. It notes the name and returns null, so the
    // names can be checked without loading an image.
    const auto collect = [&](std::string_view name) -> host::Texture2D* {
        if (!name.empty()) textures.emplace_back(name);
        return nullptr;
    };
    if (!atlas.Deserialize(host::crypto::AsText(asset.data), collect, &error)) throw host::InvalidDataError(error);
    for (const auto& texture : textures) {
        // The slash test narrows a path to a bare file name, as a subfolder would mean another
        // bundle.
        if (!ContentPath::IsSafe(texture) || texture.find('/') != std::string::npos)
            throw host::InvalidDataError("texture \"" + texture + "\" is not a file name beside the atlas");
        // Only existence and extension matter here; the texture is a source file too, so its
        // contents are checked in its own turn.
        const fs::path beside = file.parent_path() / texture;
        if (!fs::is_regular_file(beside) || beside.extension() != ".png")
            throw host::InvalidDataError("texture \"" + texture + "\" is not a PNG file beside the atlas");
    }
}

// Each input is read as what its type says it is, so a file the player
// could not load fails here, with its name, and not on a device later.
void CheckAsset(const Asset& asset, const fs::path& file) {
    // A bad file throws and a good one leaves no trace, since parsed results are discarded. Types
    // without a branch, such as raw, pass as they are, and so does a .txt file.
    const std::string_view text = host::crypto::AsText(asset.data);
    if (asset.type == "texture") return CheckPng(asset.data);
    if (asset.type == "template") {
        host::ObjectTemplate::Parse(text, *asset.info.Name);
        return;
    }
    if (asset.type == "audio") return AudioPacker::CheckClips({{asset.path, asset.type, asset.data}});
    if (asset.type == "glyphatlas") return CheckGlyphAtlas(asset, file);
    // The audio list has its own check, which says what the list must hold.
    if (asset.type == "text" && asset.info.Ex == ".json" && asset.path != AudioPacker::kAudioListPath)
        host::json::Parse(text, asset.path);
}

// One source file into `assets`; a sprite atlas brings its sprites and consumes its texture.
void AddFile(const fs::path& file, const fs::path& source, std::vector<Asset>& assets,
             std::vector<std::string>& consumed) {
    // Taken relative to the source tree and not to its Assets folder, so that the path keeps the
    // leading "Assets/" that BundleNameOf strips.
    const std::string fullPath = Generic(fs::relative(file, source));
    ContentPath::Check(fullPath, "asset path");
    const std::string ext = file.extension().string();
    if (ext == ".spriteatlas") return AddAtlas(file, fullPath, assets, consumed);
    if (RenderAssetPacker::Handles(ext)) {
        // Type, data and bundle all come from the packer here, and CheckAsset is skipped. Whatever
        // the packer throws is reported against this file like any other failure.
        auto packed = RenderAssetPacker::Pack(file, fullPath, source);
        assets.push_back(
            {fullPath, std::move(packed.type), std::move(packed.data), InfoOf(fullPath), std::move(packed.bundleOf)});
        return;
    }
    Asset asset{fullPath, TypeOf(ext), ReadBytes(file), InfoOf(fullPath)};
    CheckAsset(asset, file);
    // Added only once the check has passed, so with `keepGoing` a file that fails it leaves no
    // entry behind.
    assets.push_back(std::move(asset));
}

// What a failure says about its file: the reason without the asset path the file name already gives.
PackProblem ProblemOf(const fs::path& file, const fs::path& source, std::string reason) {
    // For Assets/UI/a.json the reason "Assets/UI/a.json: unexpected end" is cut to "unexpected
    // end". A reason that does not begin with the path and a colon stays unchanged.
    const std::string prefix = Generic(fs::relative(file, source)) + ": ";
    if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
    return {file.string(), std::move(reason)};
}

// Directory iteration has no specified order. Sorting fixes the order of the assets and decides
// which bad file is reported first.
std::vector<fs::path> SourceFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A bad file goes into `problems` instead of being thrown, so the returned list may be incomplete.
// The caller has to look at `problems` before it packs the result.
std::vector<Asset> CollectAssets(const PackOptions& options, std::vector<PackProblem>& problems) {
    const fs::path& source = options.source;
    const fs::path root = source / "Assets";
    if (!fs::is_directory(root)) throw host::ArgumentError("the source tree has no Assets folder: " + source.string());
    const std::vector<fs::path> files = SourceFiles(root);
    std::vector<Asset> assets;
    std::vector<std::string> consumed;
    PackProgress progress{PackProgress::Stage::Checking, 0, static_cast<int>(files.size()), 0};
    for (const auto& file : files) {
        try {
            AddFile(file, source, assets, consumed);
        } catch (const std::exception& e) {  // whatever a reader throws, it is this file's fault
            problems.push_back(ProblemOf(file, source, e.what()));
            if (!options.keepGoing) break;
        }
        // With `keepGoing` a failed file counts as done too, so the count still reaches `total`.
        ++progress.done;
        std::error_code ec;
        progress.bytes += fs::file_size(file, ec);
        if (options.progress) options.progress(progress);
    }
    // Runs after the walk, when each atlas has named its texture. Testing the type as well limits
    // the removal to plain texture assets.
    std::erase_if(assets, [&](const Asset& a) {
        return a.type == "texture" && std::find(consumed.begin(), consumed.end(), a.path) != consumed.end();
    });
    return assets;
}

void AddMainLogic(const PackOptions& options, std::vector<Asset>& assets) {
    // Without main logic the key is optional and merely decides whether the version file is
    // signed; here the pack cannot go on without it.
    if (!options.signingKey) throw host::ArgumentError("the main logic needs a signing key (--signing-key)");
    for (auto& asset :
         MainLogicPacker::Pack(*options.mainLogic, options.mainLogicParts, *options.signingKey, options.app))
        assets.push_back({asset.path, "raw", std::move(asset.data), InfoOf(asset.path)});
}

// Files directly in one folder share a bundle: Assets/UI/Icons/a.png goes to `ui_icons`. A file
// directly in Assets has no "Assets/" left to strip and goes to `assets`. Folders that differ only
// in case, or in a slash against an underscore, get the same name and so end up in one bundle.
std::string BundleNameOf(const std::string& fullPath) {
    std::string dir = fullPath.substr(0, fullPath.rfind('/'));
    if (dir.starts_with("Assets/")) dir = dir.substr(7);
    std::string name;
    // The cast to unsigned char is required: tolower is undefined for negative values, which the
    // bytes of a non-ASCII UTF-8 name can have where char is signed.
    for (char c : dir) name += c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The App folder is optional. Files keep their path relative to it, so subfolders are carried
// over.
void CopyApp(const fs::path& source, const fs::path& app) {
    const fs::path from = source / "App";
    if (!fs::is_directory(from)) return;
    for (const auto& file : SourceFiles(from)) WriteBytes(app / fs::relative(file, from), ReadBytes(file));
}

// Called before the source tree is read, so a wrong option fails at once. Both names are checked
// because they become file names in the CDN folder.
void CheckOptions(const PackOptions& options) {
    if (options.cdn.empty() || options.app.empty()) throw host::ArgumentError("both --cdn and --app are needed");
    ContentPath::Check(options.versionFileName, "version file name");
    ContentPath::Check(options.manifestName, "manifest name");
}

// The binary asset list of everything collected so far, sorted by full path.
void AddAssetList(std::vector<Asset>& assets) {
    std::vector<AssetInfo> infos;
    for (const auto& asset : assets) infos.push_back(asset.info);
    std::sort(infos.begin(), infos.end(),
              [](const AssetInfo& a, const AssetInfo& b) { return a.FullPath() < b.FullPath(); });
    AssetInfoList::ParseAssetInfo(infos);  // bare names, full and short paths must stay unique
    const std::string listPath = std::string(kMainDir) + "/AssetInfosBin.bytes";
    // Added after encoding, so the list has no entry for itself, though it is bundled and appears
    // in the manifest like any other asset.
    assets.push_back({listPath, "raw", AssetInfoList::Encode(infos), InfoOf(listPath)});
}

// A source tree without its own audio list gets one built from its audio bundles (clips were checked with their files).
// It is not in the asset list: the audio manager reads it by its path.
std::optional<Asset> AudioListOf(const std::vector<Asset>& assets, const PackOptions& options,
                                 std::vector<PackProblem>& problems) {
    // All assets are handed over, not only the audio ones: the items sit in templates, and the
    // clips they name have to be looked up among the rest.
    std::vector<AudioPacker::Source> sources;
    for (const auto& asset : assets) sources.push_back({asset.path, asset.type, asset.data});
    try {
        const auto list = AudioPacker::AudioList(sources);
        // The tree's own list is already among `assets` as an ordinary file, so nothing is added.
        // Unlike a generated one, it is therefore also in the asset list.
        if (!list) return std::nullopt;
        const std::string path = AudioPacker::kAudioListPath;
        return Asset{path, "text", ByteVector(list->begin(), list->end()), InfoOf(path)};
    } catch (const host::InvalidDataError& e) {
        // The tree's own list is at fault, or else the audio bundles, which the reason names.
        const fs::path ownList = options.source / AudioPacker::kAudioListPath;
        problems.push_back({(fs::exists(ownList) ? ownList : options.source / "Assets").string(), e.what()});
        return std::nullopt;
    }
}

// Moves the data out, so `assets` must not be used for its contents afterwards. The map's order by
// name becomes the order of bundles in the manifest.
std::map<std::string, std::vector<BundleAsset>> GroupByBundle(std::vector<Asset>& assets) {
    std::map<std::string, std::vector<BundleAsset>> groups;
    for (auto& asset : assets)
        groups[BundleNameOf(asset.bundleOf.empty() ? asset.path : asset.bundleOf)].push_back(
            {asset.path, asset.type, std::move(asset.data)});
    return groups;
}

ManifestBundle WriteBundle(const std::string& name, std::vector<BundleAsset>& members, const PackOptions& options,
                           PackProgress& progress) {
    // Sprites are collected ahead of their atlas and generated files come last, so members do not
    // arrive in path order. Sorting also gives the manifest the same order as the bundle.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    const ByteVector file = BundleFile::Build(members);
    const std::string digest = BundleFile::HeaderDigest(file);
    ManifestBundle bundle;
    bundle.name = name;
    // With a digest starting 1a2b3c4d, bundle `ui` is listed as ui_1a2b3c4d.bundle. A changed
    // digest gives a new name, so old and new content can lie side by side in the CDN folder; the
    // full digest goes into `hash`.
    bundle.file = name + "_" + digest.substr(0, 8) + (options.extensionless ? "" : ".bundle");
    bundle.size = static_cast<std::int64_t>(file.size());
    bundle.hash = digest;
    for (const auto& member : members) bundle.assets.push_back({member.path, member.type});
    // In extensionless mode the listed name and the place on disk differ: ui_1a2b3c4d is stored as
    // ui/1a2b3c4d.empty.
    const fs::path target =
        options.extensionless ? options.cdn / name / (digest.substr(0, 8) + ".empty") : options.cdn / bundle.file;
    WriteBytes(target, file);
    ++progress.done;
    progress.bytes += file.size();
    if (options.progress) options.progress(progress);
    return bundle;
}

// Takes the groups by value because WriteBundle sorts each one in place.
Manifest WriteBundles(std::map<std::string, std::vector<BundleAsset>> groups, const PackOptions& options,
                      PackResult& result) {
    Manifest manifest;
    manifest.name = options.manifestName;
    manifest.version = options.version;
    PackProgress progress{PackProgress::Stage::Writing, 0, static_cast<int>(groups.size()), 0};
    for (auto& [name, members] : groups) {
        manifest.bundles.push_back(WriteBundle(name, members, options, progress));
        // Counts bundle members, which include sprites and generated lists, and so is not the
        // number of source files.
        result.assets += static_cast<int>(members.size());
        ++result.bundles;
    }
    result.bytes = progress.bytes;
    return manifest;
}

// Writes the manifest under a name carrying its digest, and the version file
// that points at it; returns the version file's path.
std::string WriteVersionFile(const Manifest& manifest, const PackOptions& options) {
    // Serialised once and used for the digest, the size and the file, so the three cannot
    // disagree.
    const std::string manifestText = manifest.ToJson();
    VersionFile version;
    version.version = options.version;
    version.timestamp = options.timestamp;
    const std::string manifestFile =
        options.manifestName + "_" + host::crypto::Md5Hex(manifestText).substr(0, 8) + ".json";
    version.manifests.push_back({options.manifestName, manifestFile, static_cast<std::int64_t>(manifestText.size()),
                                 host::crypto::Md5Hex(manifestText)});
    // Written before the version file, so that a version file on disk does not point at a manifest
    // that is still to come.
    WriteText(options.cdn / manifestFile, manifestText);
    // Players refuse an unsigned version file; without a key the output is
    // only good for looking at.
    if (options.signingKey) {
        const auto seed = MainLogicPacker::ReadSeed(*options.signingKey);
        WriteText(options.cdn / options.versionFileName, VersionFile::Sign(version.ToJson(), seed));
        // Derived from the seed that has just signed the version file, so the key in the
        // application folder matches that signature.
        WriteText(options.app / MainLogicPacker::kPublicKeyFile,
                  host::crypto::Ed25519PublicKeyToPem(host::crypto::Ed25519DerivePublicKey(seed)));
    } else {
        WriteText(options.cdn / options.versionFileName, version.ToJson());
    }
    return Generic(options.cdn / options.versionFileName);
}

// The source tree's server list, or one that names only this version file.
void WriteServerList(const PackOptions& options) {
    const fs::path serverList = options.source / "ServerList.json";
    // An existing list is copied byte for byte. With default options the generated one names
    // "versions.json" under GameVersionFiles.
    if (fs::exists(serverList))
        WriteBytes(options.cdn / "ServerList.json", ReadBytes(serverList));
    else
        WriteText(options.cdn / "ServerList.json",
                  nlohmann::ordered_json{{"GameVersionFiles", options.versionFileName}}.dump(2) + "\n");
}

}  // namespace

// The base class is initialised before `problems_`, so the message is built from the parameter
// while it is still intact, and only then is it moved into the member.
PackFailed::PackFailed(std::vector<PackProblem> problems)
    : host::InvalidDataError([&] {
          std::string text;
          for (const auto& p : problems) text += (text.empty() ? "" : "\n") + p.file + ": " + p.reason;
          return text;
      }()),
      problems_(std::move(problems)) {}

PackResult ContentPacker::Pack(const PackOptions& options) {
    CheckOptions(options);
    std::vector<PackProblem> problems;
    std::vector<Asset> assets = CollectAssets(options, problems);
    std::optional<Asset> audioList;
    // After a stop at the first bad file the assets are incomplete, and a clip not yet read would
    // look like a missing one. With `keepGoing` the list is built regardless, so that its problems
    // are reported along with the others.
    if (problems.empty() || options.keepGoing) audioList = AudioListOf(assets, options, problems);
    if (!problems.empty()) throw PackFailed(std::move(problems));
    // Has to precede AddAssetList, or the main-logic parts would be bundled without an entry in
    // the asset list.
    if (options.mainLogic) AddMainLogic(options, assets);
    AddAssetList(assets);
    if (audioList) assets.push_back(std::move(*audioList));

    PackResult result;
    const Manifest manifest = WriteBundles(GroupByBundle(assets), options, result);
    result.versionFile = WriteVersionFile(manifest, options);
    WriteServerList(options);
    CopyApp(options.source, options.app);
    return result;
}

}  // namespace resident::crates::pack
