/*
 * Checks the audio content of a source tree and works out which bundle each audio identifier
 * belongs to. CheckClips test-decodes the audio assets, while AudioList either validates a list
 * the tree supplies or builds one from the templates whose root has an AudioController. A bundle
 * is known by its file name without folder and extension. Bad content is reported by throwing
 * host::InvalidDataError, and no state is kept between calls.
 */
#include "tools/lib/AudioPacker.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "host/Errors.h"
#include "host/audio/AudioDecoder.h"
#include "host/json/JsonDocument.h"
#include "host/object/ObjectTemplate.h"

namespace resident::crates::pack {

namespace {

std::string BareName(const std::string& path) {
    const auto slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    // A leading dot does not start an extension: Audio/Battle.prefab gives Battle, but .hidden
    // stays .hidden.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Looks at the node's own components and not at its children, so callers that pass root() require
// the component on the root.
bool HasComponent(const host::TemplateNode& node, std::string_view type) {
    return std::any_of(node.components.begin(), node.components.end(),
                       [&](const host::TemplateComponent& c) { return c.type == type; });
}

struct Item {
    std::string identifier;
    std::vector<std::string> clips;
};

void CollectItems(const host::TemplateNode& node, std::vector<Item>& items, const std::string& where) {
    for (const auto& component : node.components) {
        if (component.type != "AudioItem") continue;
        Item item;
        // The node name stands unless a non-empty string identifier replaces it; a value of
        // another type is passed over.
        item.identifier = node.name;
        const auto& fields = component.fields;
        if (auto it = fields.find("identifier");
            it != fields.end() && it->is_string() && !it->get<std::string>().empty())
            item.identifier = it->get<std::string>();
        // An item without clips is kept with an empty list. Whether the paths exist is left to
        // AudioList, which has the assets to compare with.
        if (auto it = fields.find("clips"); it != fields.end()) {
            if (!it->is_array())
                throw host::InvalidDataError(where + ": item " + item.identifier + ": clips must be a list");
            for (const auto& clip : *it) {
                if (!clip.is_string())
                    throw host::InvalidDataError(where + ": item " + item.identifier + ": clips must be asset paths");
                item.clips.push_back(clip.get<std::string>());
            }
        }
        items.push_back(std::move(item));
    }
    for (const auto& child : node.children) CollectItems(child, items, where);
}

// The asset names of the templates that are audio bundles.
std::set<std::string, std::less<>> AudioBundles(const std::vector<AudioPacker::Source>& assets) {
    std::set<std::string, std::less<>> names;
    for (const auto& asset : assets) {
        if (asset.type != "template") continue;
        const std::string bundle = BareName(asset.path);
        if (HasComponent(host::ObjectTemplate::Parse(host::crypto::AsText(asset.data), bundle)->root(),
                         "AudioController"))
            names.insert(bundle);
    }
    return names;
}

// A list of the tree's own: identifiers to the names of audio bundles the content has.
void CheckSourceList(const AudioPacker::Source& list, const std::vector<AudioPacker::Source>& assets) {
    // Copied out because the document lives only inside the try block. That block also gives a
    // value of the wrong type, as in {"Hit": 3}, the same message as broken JSON.
    std::vector<std::pair<std::string, std::string>> entries;
    try {
        const host::json::Document json(host::crypto::AsText(list.data), list.path);
        for (const auto& [id, bundle] : json->Members()) entries.emplace_back(id, bundle.As<std::string>());
    } catch (const host::InvalidDataError& e) {
        throw host::InvalidDataError(std::string(AudioPacker::kAudioListPath) +
                                     " must be a JSON object of audio identifiers to bundle names: " + e.what());
    }
    const auto bundles = AudioBundles(assets);
    for (const auto& [id, bundle] : entries)
        if (!bundles.contains(bundle))
            throw host::InvalidDataError(std::string(AudioPacker::kAudioListPath) + ": " + id + " names " + bundle +
                                         ", which is not an audio bundle of the content");
}

}  // namespace

void AudioPacker::CheckClips(const std::vector<Source>& assets) {
    for (const auto& asset : assets) {
        if (asset.type != "audio") continue;
        try {
            // The decoded result is dropped; the call is made for the exception it throws on bad
            // data.
            host::AudioDecoder::Decode(asset.data, asset.path);
        } catch (const host::InvalidDataError& e) {
            throw host::InvalidDataError("cannot pack " + asset.path + ": " + e.what());
        }
    }
}

// Returns nullopt when the tree brings its own list, which stands once checked; otherwise returns
// the text of a new one.
std::optional<std::string> AudioPacker::AudioList(const std::vector<Source>& assets) {
    std::map<std::string, const Source*, std::less<>> byPath;
    // Holds pointers into assets, so the vector must not change while they are in use. Of two
    // equal paths the first is kept.
    for (const auto& asset : assets) byPath.emplace(asset.path, &asset);
    if (auto it = byPath.find(kAudioListPath); it != byPath.end()) {
        CheckSourceList(*it->second, assets);
        return std::nullopt;
    }

    // ordered_json keeps insertion order, so the list follows the order of the assets and of the
    // items within them.
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    std::map<std::string, std::string, std::less<>> owners;
    for (const auto& asset : assets) {
        if (asset.type != "template") continue;
        const std::string bundle = BareName(asset.path);
        auto parsed = host::ObjectTemplate::Parse(host::crypto::AsText(asset.data), bundle);
        if (!HasComponent(parsed->root(), "AudioController")) continue;
        std::vector<Item> items;
        CollectItems(parsed->root(), items, "audio bundle " + asset.path);
        for (const auto& item : items) {
            for (const auto& clip : item.clips) {
                auto found = byPath.find(clip);
                if (found == byPath.end() || found->second->type != "audio")
                    throw host::InvalidDataError("audio bundle " + asset.path + ": item " + item.identifier +
                                                 " plays " + clip + ", which is not an audio clip of the content");
            }
            // emplace leaves an existing owner in place. Hit in Battle and then in Twice throws;
            // Hit twice within Battle passes and writes the same entry again.
            auto [owner, added] = owners.emplace(item.identifier, bundle);
            if (!added && owner->second != bundle)
                throw host::InvalidDataError("audio identifier " + item.identifier + " is in both " + owner->second +
                                             " and " + bundle);
            list[item.identifier] = bundle;
        }
    }
    // Without any audio items the text is {} and a newline.
    return list.dump(2) + "\n";
}

}  // namespace resident::crates::pack
