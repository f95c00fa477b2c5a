// The program's UTF-8 names as Windows' wide file calls take them, and back.
#include "platform/files/win32/wide_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vornex {
namespace {

// ASCII text as UTF-16, so that the cases read as the names they are.
std::u16string wide(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

struct NameCase {
  std::string label;
  std::string name;
  std::u16string folder;
  std::optional<std::u16string> windows;  // none: no Windows file can have the name
};

const std::u16string home = u"C:\\Users\\teacher";  // 16 units

// The long parts are sized so that the full name just reaches MAX_PATH (260 units with the
// NUL) or stays one below it.
std::vector<NameCase> name_cases() {
  const std::string a243(243, 'a');  // home + "\" + a242 is 259 units, + a243 is 260
  const std::string a242(242, 'a');
  const std::string a300(300, 'a');
  const std::u16string w243 = wide(a243);
  const std::u16string w300 = wide(a300);
  std::string emoji127;  // 127 characters of 4 bytes, 2 UTF-16 units each
  std::u16string wemoji127;
  for (int i = 0; i < 127; ++i) {
    emoji127 += "\xF0\x9F\x98\x80";
    wemoji127 += u"\U0001F600";
  }
  return {
      // Short names go as they are, "/" as "\": Windows resolves and trims them itself.
      {"Relative", "bank.txt", home, u"bank.txt"},
      {"SlashesSeparate", "papers/week 1/out.txt", home, u"papers\\week 1\\out.txt"},
      {"BackslashesSeparate", "papers\\out.txt", home, u"papers\\out.txt"},
      {"DriveAbsolute", "D:/banks/bank.txt", home, u"D:\\banks\\bank.txt"},
      {"DriveRelative", "C:bank.txt", home, u"C:bank.txt"},
      {"Rooted", "/banks/bank.txt", home, u"\\banks\\bank.txt"},
      {"Share", "//school/staff/bank.txt", home, u"\\\\school\\staff\\bank.txt"},
      {"DotsLeftToWindows", "a/./b/../bank.txt.", home, u"a\\.\\b\\..\\bank.txt."},
      {"NonAscii", "caf\xC3\xA9/\xE2\x82\xAC.txt", home, u"caf\u00E9\\\u20AC.txt"},
      {"OutsideTheBasicPlane", "\xF0\x9F\x98\x80.txt", home, u"\U0001F600.txt"},
      {"LastCharacter", "\xF4\x8F\xBF\xBF", home, u"\U0010FFFF"},

      // At MAX_PATH the full name goes behind the long-name prefix.
      {"OneBelowTheLimit", a242, home, wide(a242)},
      {"AtTheLimit", a243, home, u"\\\\?\\C:\\Users\\teacher\\" + w243},
      {"CountedInUtf16Units", emoji127, u"C:\\d", wemoji127},
      {"UnitsPastTheLimit", emoji127 + "x", u"C:\\d", u"\\\\?\\C:\\d\\" + wemoji127 + u"x"},
      {"LongAbsolute", "D:/" + a300, home, u"\\\\?\\D:\\" + w300},
      {"LongRooted", "/" + a300, home, u"\\\\?\\C:\\" + w300},
      {"LongRootedOnAShare", "\\" + a300, u"\\\\school\\staff\\class",
       u"\\\\?\\UNC\\school\\staff\\" + w300},
      {"LongOnAShare", "//school/staff/" + a300, home, u"\\\\?\\UNC\\school\\staff\\" + w300},
      {"LongRelativeOnAShare", a300, u"\\\\school\\staff\\class",
       u"\\\\?\\UNC\\school\\staff\\class\\" + w300},
      {"LongDriveRelativeOnTheCurrentDrive", "c:" + a300, home,
       u"\\\\?\\C:\\Users\\teacher\\" + w300},
      {"LongDriveRelativeOnAnotherDrive", "D:" + a300, home, u"\\\\?\\D:\\" + w300},
      {"SeparatorsRunTogether", "D:\\\\x//" + a300, home, u"\\\\?\\D:\\x\\" + w300},
      {"DotsResolved", "D:/x/./y/../" + a300, home, u"\\\\?\\D:\\x\\" + w300},
      {"DotDotStopsAtTheDrive", "D:/../../" + a300, home, u"\\\\?\\D:\\" + w300},
      {"DotDotStopsAtTheShare", "//school/staff/../" + a300, home,
       u"\\\\?\\UNC\\school\\staff\\" + w300},
      {"LastPartTrimmed", "D:/" + a300 + ". .", home, u"\\\\?\\D:\\" + w300},
      {"FolderLosesOneTrailingPeriod", "D:/x./y../" + a300, home, u"\\\\?\\D:\\x\\y..\\" + w300},
      {"TrailingSeparatorKept", "D:/" + a300 + "./", home, u"\\\\?\\D:\\" + w300 + u"\\"},
      // Windows may refuse a given name that long, however short its full form.
      {"LongGivenShortInFull", "D:/" + a300 + "/../x", home, u"\\\\?\\D:\\x"},
      {"CurrentFolderWithTheLongPrefix", a300, u"\\\\?\\C:\\deep", u"\\\\?\\C:\\deep\\" + w300},
      {"CurrentShareWithTheLongPrefix", a300, u"\\\\?\\UNC\\school\\staff\\class",
       u"\\\\?\\UNC\\school\\staff\\class\\" + w300},
      {"CurrentFolderUnknown", a300, u"", w300},

      // Already in Windows' own namespaces: as given.
      {"LongPrefixGiven", "\\\\?\\C:\\" + a300, home, u"\\\\?\\C:\\" + w300},
      {"LongPrefixWithSlashes", "//?/C:/x", home, u"\\\\?\\C:\\x"},
      {"DeviceNamespace", "\\\\.\\pipe\\x", home, u"\\\\.\\pipe\\x"},

      // No Windows file has these names.
      {"Latin1", "caf\xE9.txt", home, std::nullopt},
      {"CutShort", "bank\xC3", home, std::nullopt},
      {"StrayContinuation", "\x80.txt", home, std::nullopt},
      {"Overlong", "\xC0\xAF.txt", home, std::nullopt},
      {"OverlongThreeBytes", "\xE0\x80\xAF", home, std::nullopt},
      {"Surrogate", "\xED\xA0\x80.txt", home, std::nullopt},
      {"AboveTheLastCharacter", "\xF4\x90\x80\x80", home, std::nullopt},
      {"Nul", std::string("bank\0.txt", 9), home, std::nullopt},
      {"Stream", "papers.txt:hidden", home, std::nullopt},
      {"StreamAfterADrive", "C:papers.txt:hidden", home, std::nullopt},
      {"StreamBehindTheLongPrefix", "\\\\?\\C:\\x:y", home, std::nullopt},
  };
}

// A failure names its case rather than dumping the bytes of its strings.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.label;
}

class WindowsNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(WindowsNames, AreWhatWindowsTakes) {
  const NameCase& c = GetParam();
  EXPECT_EQ(windows_name(c.name, c.folder), c.windows);
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsNames, ::testing::ValuesIn(name_cases()),
                         [](const auto& info) { return info.param.label; });

struct BackCase {
  std::string label;
  std::u16string windows;
  std::optional<std::string> name;
};

const BackCase back_cases[] = {
    {"Plain", u"C:\\Users\\teacher\\bank.txt", "C:\\Users\\teacher\\bank.txt"},
    {"NonAscii", u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"SurrogatePair", u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
    {"LongPrefixTakenAway", u"\\\\?\\C:\\x", "C:\\x"},
    {"LongSharePrefixTakenAway", u"\\\\?\\UNC\\school\\staff\\x", "\\\\school\\staff\\x"},
    {"HighSurrogateAtTheEnd", std::u16string(u"a") + char16_t{0xD800}, std::nullopt},
    {"HighSurrogateWithoutItsPair", std::u16string{char16_t{0xD800}, u'a'}, std::nullopt},
    {"LowSurrogateAlone", std::u16string{u'a', char16_t{0xDC00}}, std::nullopt},
};

class ProgramNames : public ::testing::TestWithParam<BackCase> {};

TEST_P(ProgramNames, AreWhatWindowsGave) {
  const BackCase& c = GetParam();
  EXPECT_EQ(program_name(c.windows), c.name);
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramNames, ::testing::ValuesIn(back_cases),
                         [](const auto& info) { return info.param.label; });

TEST(WideNames, ShortNamesComeBackAsGivenWithBackslashes) {
  for (const std::string name : {"papers/out.txt", "caf\xC3\xA9\\\xF0\x9F\x98\x80", "C:x"}) {
    const std::optional<std::u16string> windows = windows_name(name, home);
    ASSERT_TRUE(windows.has_value()) << name;
    std::string expected = name;
    for (char& c : expected) c = c == '/' ? '\\' : c;
    EXPECT_EQ(program_name(*windows), expected);
  }
}

}  // namespace
}  // namespace vornex
