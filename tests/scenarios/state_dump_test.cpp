// The dump tells the pictures of the store apart by their bitmaps: each must have its own.
#include <gtest/gtest.h>

#include <set>

#include "support/form_fixture.h"

namespace plimbo {
namespace {

TEST(StateDump, EveryStorePictureHasABitmapOfItsOwn) {
    testing::FormFixture f;
    const TMainForm& form = f.form;
    std::set<const tk::Bitmap*> bitmaps;
    for (const auto& block : form.b)
        bitmaps.insert(block->GetPicture().get());
    for (const tk::Picture* p :
         {&form.ImgS, &form.ImgC, &form.ImgB, &form.IMGHV, &form.IMGUN, &form.Imgsmallblock}) {
        bitmaps.insert(p->GetPicture().get());
    }
    bitmaps.erase(nullptr);
    // b1 and b10 look the same, yet the dump must still say which one a cell was given.
    EXPECT_EQ(bitmaps.size(), 18u);
}

}  // namespace
}  // namespace plimbo
