// The model's hash index of keys.
#include "KeyIndex.h"

#include "ToolsUtils.h"

#include <cstdint>

// Returns the slot holding the live entry for key, or the first free slot on its probe path; a
// tombstone never ends the walk and is never returned. The loop ends because Insert keeps at least
// half the slots free, and the mask works because every capacity is a power of two (16, doubled).
size_t TKeyIndex::Probe(QStringView key, size_t hash) const
{
    // Position of the live entry with that key, or of the free slot that ends its probe sequence.
    const size_t mask = FSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& s = FSlots[i];
        if (!s.Node)
            return i;
        if (s.Node != Tombstone() && s.Hash == hash && SameText(QStringView(s.Data, s.Size), key))
            return i;
    }
}

TMibNode* TKeyIndex::Find(QStringView key, size_t hash) const
{
    if (FSlots.empty())
        return nullptr;
    return FSlots[Probe(key, hash)].Node;
}

void TKeyIndex::Grow(size_t capacity)
{
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(capacity, TSlot());
    // Tombstones are not copied over, so after a rebuild only live entries occupy slots.
    FUsed = FCount;
    const size_t mask = capacity - 1;
    for (const TSlot& s : old) {
        if (!s.Node || s.Node == Tombstone())
            continue;
        size_t i = s.Hash & mask;
        while (FSlots[i].Node)
            i = (i + 1) & mask;
        FSlots[i] = s;
    }
}

void TKeyIndex::Reserve(size_t count)
{
    size_t capacity = 16;
    // Keeps the load at half or less; for example, count 20 gives 16, 32, then 64, since 32 < 40.
    while (capacity < count * 2)
        capacity *= 2;
    if (capacity > FSlots.size())
        Grow(capacity);
}

void TKeyIndex::Insert(QStringView key, TMibNode* node)
{
    if ((FUsed + 1) * 2 > FSlots.size())
        Grow(FSlots.empty() ? 16 : (FCount + 1) * 4 > FSlots.size() ? FSlots.size() * 2 : FSlots.size());
    const size_t hash = Hash(key);
    const size_t i = Probe(key, hash);
    TSlot& s = FSlots[i];
    // A key already present is overwritten in place without changing the counts.
    if (!s.Node) {
        ++FCount;
        ++FUsed;
    }
    s = TSlot{hash, key.data(), key.size(), node};
}

void TKeyIndex::Remove(QStringView key)
{
    if (FSlots.empty())
        return;
    TSlot& s = FSlots[Probe(key, Hash(key))];
    if (!s.Node)
        return;
    // Marked rather than freed so that keys probed past this slot stay reachable; FUsed keeps
    // counting it until the next Grow.
    s.Node = Tombstone();
    --FCount;
}

void TKeyIndex::Clear()
{
    FSlots.clear();
    FCount = 0;
    FUsed = 0;
}
