// gfx::Ref: each owner holds exactly one reference, and the object goes with the last one.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"

namespace {

// Counts its references and says when it would have been deleted.
struct Counted {
    uint32_t refs = 1;
    bool* gone;
    uint32_t addRef() { return ++refs; }
    uint32_t release() {
        if (--refs == 0) *gone = true;
        return refs;
    }
};

TEST(GfxRef, AdoptTakesTheCreatorsReferenceAndShareTakesItsOwn) {
    bool gone = false;
    Counted object{1, &gone};
    {
        const gfx::Ref<Counted> adopted = gfx::Ref<Counted>::adopt(&object);
        EXPECT_EQ(object.refs, 1u);
        {
            const gfx::Ref<Counted> shared = gfx::Ref<Counted>::share(&object);
            EXPECT_EQ(object.refs, 2u);
            EXPECT_EQ(shared.get(), &object);
        }
        EXPECT_EQ(object.refs, 1u);
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}

TEST(GfxRef, CopiesCountMovesDoNot) {
    bool gone = false;
    Counted object{1, &gone};
    gfx::Ref<Counted> first = gfx::Ref<Counted>::adopt(&object);
    gfx::Ref<Counted> copy = first;
    EXPECT_EQ(object.refs, 2u);
    gfx::Ref<Counted> moved = std::move(first);
    EXPECT_EQ(object.refs, 2u);
    EXPECT_FALSE(first);
    copy = std::move(moved);  // the copy's own reference goes, the moved one stays
    EXPECT_EQ(object.refs, 1u);
    EXPECT_FALSE(moved);
    copy = gfx::Ref<Counted>();
    EXPECT_TRUE(gone);
}

TEST(GfxRef, PutDropsTheOldReferenceAndDetachHandsItOn) {
    bool firstGone = false, secondGone = false;
    Counted first{1, &firstGone}, second{1, &secondGone};
    gfx::Ref<Counted> ref = gfx::Ref<Counted>::adopt(&first);
    *ref.put() = &second;  // as a create function writes its out-parameter
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(ref.get(), &second);
    Counted* handed = ref.detach();
    EXPECT_EQ(handed, &second);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_EQ(gfx::Ref<Counted>::share(nullptr).get(), nullptr);
}

// A real texture: the Ref's reference is the last one, and the texture goes with it.
TEST(GfxRef, HoldsADeviceTexture) {
    gfx::Ref<gfx::Texture> texture =
        gfx::Ref<gfx::Texture>::adopt(new gfx::Texture(4, 4, 1, gfx::Format::A8R8G8B8));
    const gfx::Ref<gfx::Texture> other = texture;
    EXPECT_EQ(texture->addRef(), 3u);
    EXPECT_EQ(texture->release(), 2u);
    texture.reset();
    EXPECT_EQ(other->addRef(), 2u);
    EXPECT_EQ(other->release(), 1u);
}

}  // namespace
