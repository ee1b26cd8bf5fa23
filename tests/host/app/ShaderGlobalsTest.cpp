/*
 * Checks the global shader values, which live in static tables keyed by name. Colours and vectors
 * are two views of one table, while floats have their own, so one name can hold both kinds at
 * once. A revision number grows with the changes tested here.
 */
#include <gtest/gtest.h>

#include "host/app/ShaderGlobals.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

class ShaderGlobalsTest : public test::EngineFixture {};

TEST_F(ShaderGlobalsTest, ColoursAndVectorsShareOneTableApartFromFloats) {
    ShaderGlobals::SetColor("_FogColor", {0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(ShaderGlobals::GetVector("_FogColor"), (Vec4{0.25f, 0.5f, 0.75f, 1.0f}));
    // Writing through the vector side replaces the colour stored under that name, so the table
    // still has one entry.
    ShaderGlobals::SetVector("_FogColor", {1, 0, 0, 0.5f});
    EXPECT_EQ(ShaderGlobals::GetColor("_FogColor"), (Color{1, 0, 0, 0.5f}));

    ShaderGlobals::SetFloat("_FogColor", 3.0f);
    EXPECT_EQ(ShaderGlobals::GetFloat("_FogColor"), 3.0f);
    EXPECT_EQ(ShaderGlobals::GetColor("_FogColor"), (Color{1, 0, 0, 0.5f})) << "a float does not replace the vector";
    EXPECT_EQ(ShaderGlobals::floats().size(), 1u);
    EXPECT_EQ(ShaderGlobals::vectors().size(), 1u);
}

TEST_F(ShaderGlobalsTest, MissingNamesGiveTheDefaultAndChangesBumpTheRevision) {
    EXPECT_FALSE(ShaderGlobals::HasFloat("_Wind"));
    EXPECT_EQ(ShaderGlobals::GetFloat("_Wind", 2.0f), 2.0f);
    EXPECT_EQ(ShaderGlobals::GetColor("_Tint", Color::white()), Color::white());

    auto before = ShaderGlobals::revision();
    ShaderGlobals::SetFloat("_Wind", 1.0f);
    EXPECT_TRUE(ShaderGlobals::HasFloat("_Wind"));
    EXPECT_GT(ShaderGlobals::revision(), before);
    // The revision is taken again so that the growth comes from Clear alone; clearing moves the
    // number on and does not reset it.
    before = ShaderGlobals::revision();
    ShaderGlobals::Clear();
    EXPECT_GT(ShaderGlobals::revision(), before);
    EXPECT_FALSE(ShaderGlobals::HasFloat("_Wind"));
}

}  // namespace
}  // namespace resident::host
