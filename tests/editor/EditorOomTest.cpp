// An effect whose editor cannot be created raises its oome, so that the
// entry point discards it. A program of its own: it replaces the nothrow
// allocation.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "FakeHost.h"
#include "HeadlessFixture.h"
#include "TrellisorEdit.h"
#include "TrellisorEditor.h"

namespace {
bool refuseEditor = false;
}  // namespace

// The nothrow allocation refuses exactly the editor's size while asked to.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (refuseEditor && size == sizeof(TrellisorEditor))
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace {

using EditorOutOfMemory = testsupport::HeadlessTest;

TEST_F(EditorOutOfMemory, EffectWithoutEditorRaisesOome) {
    refuseEditor = true;
    std::unique_ptr<TrellisorEdit> effect(new TrellisorEdit(FakeHost::callback, trellisor::kMono));
    refuseEditor = false;
    EXPECT_TRUE(effect->oome);
    std::unique_ptr<TrellisorEdit> next(new TrellisorEdit(FakeHost::callback, trellisor::kMono));
    EXPECT_FALSE(next->oome) << "the failure was the first instance's alone";
    next.reset();
    EXPECT_EQ(effect->editorPointer(), nullptr);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0);
    // Without an editor every parameter change still reaches the effect.
    effect->setParameter(kRegen, 0.4f);
    EXPECT_EQ(effect->getParameter(kRegen), 0.4f);
    effect.reset();
}

}  // namespace
