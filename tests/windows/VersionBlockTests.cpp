// Windows only: the module's version block, read the way Explorer and hosts
// read it, through the version API.
#include "../host/HostFixture.h"

#include <windows.h>

#include <vector>

using namespace korvalin::host;

namespace
{
// Looks up one named string in the version block's single fixed language and code page table,
// returning "(missing)" on failure so the expectation output names the absent field.
juce::String versionString (const std::vector<char>& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const auto path = juce::String ("\\StringFileInfo\\040904b0\\") + juce::String (name);

    if (! VerQueryValueW (block.data(), path.toWideCharPointer(), &value, &length) || value == nullptr)
        return "(missing)";

    // VerQueryValueW points into block, so the text is copied into a String while block is still
    // alive.
    return juce::String (static_cast<const wchar_t*> (value));
}
} // namespace

TEST (HostWindowsModule, VersionBlockNamesMakerProductAndVersion)
{
    const auto module = moduleFileForHosting();
    ASSERT_TRUE (module.existsAsFile()) << module.getFullPathName();
    const auto path = module.getFullPathName();

    // The API requires this out-parameter, but its value is not used.
    DWORD ignored = 0;
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    // A size of zero means the file has no version resource or could not be read.
    ASSERT_GT (size, 0u) << "no version block in " << path;

    std::vector<char> block (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, size, block.data()));

    EXPECT_EQ (versionString (block, L"CompanyName"), "Brenmoor Sound");
    EXPECT_EQ (versionString (block, L"FileDescription"), "Korvalin");
    EXPECT_EQ (versionString (block, L"ProductName"), "Korvalin");
    EXPECT_EQ (versionString (block, L"FileVersion"), "1.1.0");
    EXPECT_EQ (versionString (block, L"ProductVersion"), "1.1.0");

    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE (VerQueryValueW (block.data(), L"\\", &fixed, &length));
    // The returned length is checked before the cast, so reading the struct stays inside the
    // returned data.
    ASSERT_GE (length, sizeof (VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*> (fixed);
    // The high word holds the major number and the low word the minor, so 1.1 packs to 0x00010001;
    // the LS word holds build and revision, 0 and 0 for "1.1.0".
    EXPECT_EQ (info->dwFileVersionMS, (1u << 16) | 1u);
    EXPECT_EQ (info->dwFileVersionLS, 0u);
    EXPECT_EQ (info->dwProductVersionMS, (1u << 16) | 1u);
}
