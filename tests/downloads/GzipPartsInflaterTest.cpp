/*
 * Compares the two ways of inflating a gzip member that arrives in parts, and checks how much
 * memory the whole-buffer one takes. The first test damages a valid member in various ways, cuts
 * it at random places and expects InflateWhole to report the same outcome as Inflate. The second
 * feeds it a highly compressed member with a true and then a false size, and looks at the capacity
 * of the output.
 */
#include "downloads/GzipPartsInflater.h"

#include <gtest/gtest.h>

#include <random>

#include "DownloadFiles.h"
#include "host/crypto/Bytes.h"
#include "host/crypto/Gzip.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

using Bytes = GzipPartsInflater::Bytes;
using Outcome = GzipPartsInflater::Outcome;

// The cuts have to ascend and stay within the member; n cuts give n + 1 parts. Ten bytes cut at 3
// and 6 become parts of 3, 3 and 4 bytes.
std::vector<Bytes> SplitAt(const Bytes& member, std::vector<std::size_t> cuts) {
    std::vector<Bytes> parts;
    std::size_t from = 0;
    cuts.push_back(member.size());
    for (std::size_t cut : cuts) {
        parts.emplace_back(member.begin() + static_cast<std::ptrdiff_t>(from),
                           member.begin() + static_cast<std::ptrdiff_t>(cut));
        from = cut;
    }
    return parts;
}

// A gzip member ends with its uncompressed size in four bytes, lowest first.
std::uint32_t StoredSize(const Bytes& member) {
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(member[member.size() - 4 + i]) << (8 * i);
    return size;
}

// The whole-buffer inflater replaced the streaming one on the start-up path;
// for every member, split anywhere, it must come to the same outcome and the
// same bytes, trusted limit or not.
TEST(GzipPartsInflater, WholeAndStreamingAgreeOnEveryMember) {
    // The first 200,000 bytes hardly compress and the run of 'M' compresses to almost nothing, so
    // the stream has stretches of both kinds.
    const Bytes image = host::crypto::ToByteVector(Game::Downloads::test::Content(200'000) + std::string(300'000, 'M'));
    const Bytes gzip = host::crypto::GzipCompress(image);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::int64_t limitChange = 0;
    };
    // The offsets rely on a ten-byte header without optional fields: byte 3 holds the flags and
    // byte 10 starts the deflate data. The last eight bytes are the CRC-32 and the size.
    const Case cases[] = {
        {"intact", [](Bytes&) {}},
        {"limit one short", [](Bytes&) {}, -1},
        {"limit one over", [](Bytes&) {}, +1},
        {"deflate data cut", [](Bytes& g) { g.erase(g.begin() + 5000, g.end() - 8); }},
        {"CRC flipped", [](Bytes& g) { g[g.size() - 8] ^= 1; }},
        {"deflate byte flipped", [](Bytes& g) { g[g.size() / 2] ^= 0x5A; }},
        {"block type 3", [](Bytes& g) { g[10] |= 0x06; }},
        {"data after the stream",
         [](Bytes& g) {
             g.insert(g.end() - 8, {1, 2, 3});
         }},
        {"reserved flag", [](Bytes& g) { g[3] = 0x20; }},
        {"name never ends",
         [](Bytes& g) {
             g[3] = 0x08;
             // Overwrites the remaining bytes, trailer included, so the name has no terminating
             // zero anywhere.
             std::fill(g.begin() + 10, g.end(), 'n');
         }},
    };
    // A constant seed makes the cuts the same in every run.
    std::mt19937 random(3);
    for (const auto& c : cases) {
        Bytes member = gzip;
        c.change(member);
        const auto limit = static_cast<std::uint32_t>(static_cast<std::int64_t>(image.size()) + c.limitChange);
        for (int split = 0; split < 6; ++split) {
            // The cut lies between 1 and size - 2, so the first part has at least one byte and the
            // rest at least two.
            std::vector<std::size_t> cuts{1 + random() % (member.size() - 2)};
            // Every second round also halves the rest: 100 bytes cut at 40 are cut again at 70.
            // With at least two bytes left, no part is empty.
            if (split % 2) cuts.push_back(cuts[0] + (member.size() - cuts[0]) / 2);
            const auto parts = SplitAt(member, cuts);
            for (bool reserve : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (reserve ? ", trusted limit" : "") + ", cut at " +
                             std::to_string(cuts[0]));
                Bytes streamed, whole;
                // The streaming result is the reference, so the table needs no expected outcome
                // per case.
                const Outcome expected = GzipPartsInflater::Inflate(parts, limit, reserve, streamed);
                EXPECT_EQ(GzipPartsInflater::InflateWhole(parts, limit, reserve, whole), expected);
                if (expected == Outcome::Done) {
                    EXPECT_EQ(whole, image);
                }
            }
        }
    }
}

// Without a signed size the output starts small and doubles while the
// stream yields more: a member that inflates 1000 times over still comes
// out whole, and a claimed 2 GiB does not become a 2 GiB buffer.
TEST(GzipPartsInflater, AnUntrustedSizeNeverDecidesTheAllocation) {
    const Bytes image(8u << 20, 0);
    Bytes gzip = host::crypto::GzipCompress(image);
    // Guards the test's premise: if the zeros compressed less well, a buffer of a few times the
    // input would do and growth would go untested.
    ASSERT_LT(gzip.size() * 100, image.size()) << "the member must inflate far beyond four times its size";
    const auto parts = SplitAt(gzip, {gzip.size() / 3, 2 * gzip.size() / 3});
    Bytes out;
    ASSERT_EQ(GzipPartsInflater::InflateWhole(parts, StoredSize(gzip), false, out), Outcome::Done);
    EXPECT_EQ(out, image);

    // The claim is one byte short of 2 GiB but the stream ends after 8 MiB, so the member counts
    // as truncated.
    EXPECT_EQ(GzipPartsInflater::InflateWhole(parts, 0x7FFFFFFFu, false, out), Outcome::Truncated);
    // Doubling overshoots the real output by at most a factor of two, which allows 16 MiB here.
    EXPECT_LE(out.capacity(), 2 * image.size());
}

}  // namespace
}  // namespace resident::Kestrel::Utility::Tools
