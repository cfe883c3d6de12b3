// The font files opened at run time: a missing or damaged one is named with its package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "text/faces.h"

namespace plimbo::text {
namespace {

// Makes four unusable font paths in a scratch folder, opens each through a FontBook and matches
// the captured standard error against a pattern; a second test then opens the installed faces and
// expects silence.
TEST(FontBookTest, AFontThatCannotBeOpenedIsNamedWithItsPackageOnceAndDrawsNothing) {
    const std::string folder = ::testing::TempDir() + "plimbo-fonts";
    // Files left by an interrupted run would change the cases; removing a folder that does not
    // exist is no error.
    std::filesystem::remove_all(folder);
    // A directory under a font's name; the call also makes its parent, which the files below need.
    std::filesystem::create_directories(folder + "/folder.ttf");
    std::ofstream(folder + "/empty.ttf").flush();
    // Neither empty nor a directory, so it is left to FreeType to refuse the content.
    std::ofstream(folder + "/damaged.ttf") << std::string(4096, 'x');
    // Never created. These four strings must outlive the cases, which keep only their c_str()
    // pointers.
    const std::string missing = folder + "/missing.ttf";
    const std::string empty = folder + "/empty.ttf";
    const std::string damaged = folder + "/damaged.ttf";
    const std::string inFolder = folder + "/folder.ttf";
    struct Case {
        FontFile file;
        std::string said;  // a pattern of what standard error says
    };
    const std::string notDrawn = "; its texts are not drawn\n$";
    const Case cases[] = {
        {{missing.c_str(), "fonts-gone"},
         "^Plimbo: the font " + missing + " is missing: install the Debian package fonts-gone" +
             notDrawn},
        {{empty.c_str(), "fonts-empty"},
         "^Plimbo: the font " + empty +
             " cannot be read \\(empty\\): reinstall the Debian package fonts-empty" + notDrawn},
        {{inFolder.c_str(), "fonts-folder"},
         "^Plimbo: the font " + inFolder +
             " cannot be read \\(not a regular file\\): reinstall the Debian package fonts-folder" +
             notDrawn},
        {{damaged.c_str(), "fonts-damaged"},
         "^Plimbo: the font " + damaged +
             " cannot be read \\(FreeType error [0-9]+\\): reinstall the Debian package "
             "fonts-damaged" +
             notDrawn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.path);
        // A new book for each case, so that nothing already reported carries over.
        FontBook book;
        ::testing::internal::CaptureStderr();
        // Asked again in other styles and sizes, as every text in the face asks: said once.
        EXPECT_EQ(book.Open({&c.file, kStyleNormal}, 16 * 64), nullptr);
        EXPECT_EQ(book.Open({&c.file, kStyleBold}, 22 * 64), nullptr);
        EXPECT_EQ(book.Open({&c.file, kStyleNormal}, 16 * 64), nullptr);
        // MatchesRegex must match the whole output, so a second message from the later calls would
        // fail here.
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::MatchesRegex(c.said));
        // The other faces are drawn all the same.
        EXPECT_NE(book.Open({&fonts::kLiberationSansRegular, kStyleNormal}, 16 * 64), nullptr);
    }
    std::filesystem::remove_all(folder);
}

// Takes four designed names, each regular and bold, through ChooseFace to a file and then through
// Get to an open face.
TEST(FontBookTest, EveryDesignedFaceOpensFromItsPackagesFile) {
    FontBook book;
    ::testing::internal::CaptureStderr();
    for (const char* face : {"MS Sans Serif", "Comic Sans MS", "Brush Script", "Courier New"}) {
        for (const bool bold : {false, true}) {
            tk::Font font = tk::Font::Pixels(face, 16, tk::kWhite);
            font.bold = bold;
            const FaceChoice choice = ChooseFace(font);
            // Stops the test on null, since the next lines read through the pointer.
            ASSERT_NE(choice.file, nullptr) << face;
            EXPECT_TRUE(std::string(choice.file->path).starts_with("/usr/share/fonts/")) << face;
            EXPECT_TRUE(std::string(choice.file->package).starts_with("fonts-")) << face;
            EXPECT_NE(book.Get(font, 16 * 64), nullptr) << face << (bold ? " bold" : "");
        }
    }
    // One capture spans all eight openings, so a complaint fails the test even where a face came
    // back.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace plimbo::text
