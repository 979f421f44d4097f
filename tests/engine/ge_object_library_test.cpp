/*
 * Checks the reference counting of TRefPtr and the TObjectLibrary list built on it, then the light
 * library singleton and scene nodes as real element types. A library entry holds one counted
 * reference, so an object lives until both its outside references and its entry are gone. Most
 * tests watch this through refCount and through a deletion counter that the Tracked helper raises
 * in its destructor. The light library is shared by the whole process, so tests using it depend on
 * what ran before them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ge_math.h"
#include "engine/ge_object_library.h"
#include "engine/gx_light_library.h"

// The counts below are read after releases that the compiler cannot prove leave the
// object alive (they do: other references still hold it).
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace {

// A counted object that reports its deletion.
class Tracked : public CGeRefCounted {
public:
    // The counter belongs to the test and must outlive the object, since the destructor writes
    // through this pointer.
    explicit Tracked(const char* text, int* deletions) : deleted(deletions) { name.Assign(text); }
    ~Tracked() override { ++*deleted; }
    const char* LibraryName() const { return name.data; }
    CGeString name;
    int* deleted;
};

// Lists names in entry order. ForEach passes a null pointer for an entry that holds a null
// reference, so that case gets its own text.
std::vector<std::string> Names(const TObjectLibrary<Tracked>& library) {
    std::vector<std::string> out;
    library.ForEach([&out](Tracked* t) { out.push_back(t ? t->name.Text() : "<null>"); });
    return out;
}

}  // namespace

TEST(GeObjectLibrary, CountsFollowCopiesAndReleases) {
    int deleted = 0;
    // A new object starts with a count of 0; the first TRefPtr to take it raises that to 1.
    auto* object = new Tracked("a", &deleted);
    {
        TRefPtr<Tracked> first(object);
        EXPECT_EQ(object->refCount, 1);
        {
            TRefPtr<Tracked> second(first);
            TRefPtr<Tracked> third;
            third = second;
            // One each for first, second and third; leaving the inner scope drops two of them.
            EXPECT_EQ(object->refCount, 3);
            third = third;  // self-assignment keeps the count
            EXPECT_EQ(object->refCount, 3);
        }
        EXPECT_EQ(object->refCount, 1);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);  // the last reference deleted it
}

TEST(GeObjectLibrary, ReleaseAtZeroCountDeletesNothing) {
    int deleted = 0;
    auto* object = new Tracked("kept", &deleted);
    TRefPtr<Tracked> ref;
    // Writing the member directly bypasses the counting that the constructor and assignment do.
    ref.object = object;  // count stays 0
    ref.Release();
    EXPECT_EQ(deleted, 0);
    // The pointer is cleared even though nothing was deleted, so the reference has to be set again
    // for the second round.
    EXPECT_EQ(ref.object, nullptr);
    object->refCount = -1;  // below 0: left alone too
    ref.object = object;
    ref.Release();
    EXPECT_EQ(deleted, 0);
    // No counted reference ever owned this object, so the test must delete it by hand.
    delete object;
}

TEST(GeObjectLibrary, AddKeepsOneEntryPerObjectInOrder) {
    int deleted = 0;
    TRefPtr<Tracked> a(new Tracked("a", &deleted)), b(new Tracked("b", &deleted));
    TObjectLibrary<Tracked> library;
    library.Add(a);
    library.Add(b);
    library.Add(a);  // same object again
    EXPECT_EQ(library.count, 2u);
    // One for the local reference and one for the library's entry; the repeated Add took no
    // further count.
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"a", "b"}));
    // Null references never match one another.
    library.Add(TRefPtr<Tracked>());
    library.Add(TRefPtr<Tracked>());
    EXPECT_EQ(library.count, 4u);
}

TEST(GeObjectLibrary, RemoveUnknownObjectChangesNothing) {
    int deleted = 0;
    TRefPtr<Tracked> a(new Tracked("a", &deleted)), stranger(new Tracked("x", &deleted));
    TObjectLibrary<Tracked> library;
    library.Add(a);
    EXPECT_FALSE(library.Remove(stranger));
    EXPECT_EQ(library.count, 1u);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_TRUE(library.Remove(a));
    EXPECT_EQ(library.count, 0u);
    // The library gave back exactly its own reference, leaving the local one.
    EXPECT_EQ(a->refCount, 1);
    EXPECT_FALSE(library.Remove(a));
}

TEST(GeObjectLibrary, RemoveByNameTakesOnlyTheFirstExactMatch) {
    int deleted = 0;
    TObjectLibrary<Tracked> library;
    // The temporary reference dies at the end of the statement, which leaves the entry as the
    // object's sole owner. Removing an entry therefore deletes its object at once, and the counter
    // can show it.
    library.Add(TRefPtr<Tracked>(new Tracked("torch", &deleted)));
    library.Add(TRefPtr<Tracked>(new Tracked("Torch", &deleted)));
    library.Add(TRefPtr<Tracked>(new Tracked("torch", &deleted)));
    library.Add(TRefPtr<Tracked>(new Tracked(nullptr, &deleted)));  // no name counts as ""
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(library.RemoveByName("torch"));
    EXPECT_EQ(deleted, 1);  // the library held the only reference
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Torch", "torch", ""}));
    EXPECT_FALSE(library.RemoveByName("TORCH"));  // byte for byte
    EXPECT_TRUE(library.RemoveByName(nullptr));   // null matches the unnamed entry
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Torch", "torch"}));
    library.Clear();
    EXPECT_EQ(library.count, 0u);
    // One by the "torch" removal, one by the null name, and the two left over by Clear.
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(library.sentinel->next, library.sentinel);  // the sentinel stays
}

TEST(GeObjectLibrary, RemovingTheLastReferenceDeletesTheObject) {
    int deleted = 0;
    TObjectLibrary<Tracked> library;
    {
        TRefPtr<Tracked> a(new Tracked("a", &deleted));
        library.Add(a);
    }
    EXPECT_EQ(deleted, 0);
    TRefPtr<Tracked> probe;
    // Filling probe through its member leaves the count at 1, which lets the next check see the
    // library's reference alone.
    library.ForEach([&probe](Tracked* t) { probe.object = t; });  // borrowed, not counted
    ASSERT_NE(probe.object, nullptr);
    EXPECT_EQ(probe.object->refCount, 1);
    // This one is counted and raises the count to 2, so the object survives its removal from the
    // library and is deleted only by same.Release().
    TRefPtr<Tracked> same(probe.object);
    EXPECT_TRUE(library.Remove(same));
    EXPECT_EQ(deleted, 0);
    same.Release();
    EXPECT_EQ(deleted, 1);
    // Must happen before probe goes out of scope: its destructor would otherwise release an object
    // that is already deleted.
    probe.object = nullptr;
}

TEST(GeObjectLibrary, SingletonIsMadeOnceOnFirstUse) {
    // Existing only looks and never creates, so this holds only if nothing earlier in the process
    // has made the library.
    EXPECT_EQ(TLightLibrary::Existing(), nullptr);
    TLightLibrary* first = TLightLibrary::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TLightLibrary::Instance(), first);
    EXPECT_EQ(first->slotCount, kGeLightTableSlots);
    // The order table starts out with each checked slot holding its own index.
    EXPECT_EQ(first->slotOrder[0], 0u);
    EXPECT_EQ(first->slotOrder[511], 511u);
    TLightLibrary::Teardown();  // the first teardown deletes the owned instance
    EXPECT_EQ(TLightLibrary::Existing(), nullptr);
    TLightLibrary::Teardown();  // later ones do nothing
}

TEST(GeObjectLibrary, LightTableRebuildListsLightsInEntryOrder) {
    TLightLibrary* lights = TLightLibrary::Instance();
    TRefPtr<CGxLight> a(new CGxLight), b(new CGxLight);
    a->name.Assign("sun");
    b->name.Assign("lamp");
    lights->Add(a);
    lights->Add(b);
    // Makes room for one pair with no source data; the next line fills it in.
    lights->lightPairs.Append(1, nullptr);  // something already there stays
    lights->lightPairs[0] = GeLightPair{7, nullptr};
    lights->RebuildLightTable();
    EXPECT_EQ(lights->slotCount, 0u);
    EXPECT_EQ(lights->buffer, nullptr);
    // The pair that was already there plus one for each of the two lights, which are appended
    // behind it in the order they were added.
    ASSERT_EQ(lights->lightPairs.count, 3u);
    EXPECT_EQ(lights->lightPairs[1].light, a.Get());
    EXPECT_EQ(lights->lightPairs[2].light, b.Get());
    lights->RebuildLightTable();  // the same lights again: no new pairs
    EXPECT_EQ(lights->lightPairs.count, 3u);
    EXPECT_TRUE(lights->RemoveByName("lamp"));
    // Only the local reference is left, so the pair list keeps no counted hold on the light.
    EXPECT_EQ(b->refCount, 1);
}

// Shows that a scene node meets what the library asks of its element type: a reference count and a
// name to search by.
TEST(GeObjectLibrary, SceneNodesAreCountedAndNamed) {
    TObjectLibrary<CGxGNode> nodes;
    TRefPtr<CGxGNode> node(new CGxGNode);
    node->name.Assign("root");
    nodes.Add(node);
    EXPECT_EQ(node->refCount, 2);
    EXPECT_TRUE(nodes.RemoveByName("root"));
    EXPECT_EQ(node->refCount, 1);
}
