// One version: --version and the banner's release line come from the
// project's version (the package and the manual page are held to it by the
// release tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/banner.h"
#include "shell/options.h"
#include "version.h"

namespace tarno {
namespace {

TEST(Version, VersionTextIsTheProjectsVersion) {
    EXPECT_EQ(versionText(), "tarno " + std::string(version) + "\n");
    EXPECT_EQ(std::ranges::count(version, '.'), 2) << version;
}

TEST(Version, TheBannersReleaseLineIsTheVersionsFirstTwoNumbers) {
    const std::string_view text = version;
    const std::string_view majorMinor = text.substr(0, text.rfind('.'));
    EXPECT_EQ(releaseLine, "Release " + std::string(majorMinor));
    EXPECT_NE(std::ranges::find(bannerLines, releaseLine), bannerLines.end());
}

}  // namespace
}  // namespace tarno
