// A hash index from key text to node, keys compared ignoring ASCII case. Look-ups take a text view and may bring
// their own hash, so a caller that builds a key piece by piece (an OID prefix) hashes each character once.
#pragma once

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

class TMibNode;

class TKeyIndex {
public:
    static constexpr size_t Seed = 1469598103934665603ULL;
    // FNV-1a over the upper-cased code units, continuing from hash.
    static size_t Hash(QStringView text, size_t hash = Seed)
    {
        for (const QChar c : text) {
            char16_t u = c.unicode();
            if (u >= u'a' && u <= u'z')
                u = char16_t(u - 32);
            hash = (hash ^ u) * 1099511628211ULL;
        }
        return hash;
    }

    TMibNode* Find(QStringView key) const { return Find(key, Hash(key)); }
    TMibNode* Find(QStringView key, size_t hash) const;
    bool Contains(QStringView key) const { return Find(key) != nullptr; }
    // key must view text that lives, unchanged, as long as the entry (the model's own copy of the key).
    void Insert(QStringView key, TMibNode* node);
    void Remove(QStringView key);
    void Clear();
    void Reserve(size_t count);
    size_t Count() const { return FCount; }

private:
    struct TSlot {
        size_t Hash = 0;
        const QChar* Data = nullptr;
        qsizetype Size = 0;
        TMibNode* Node = nullptr; // null: free; Tombstone: removed
    };
    static TMibNode* Tombstone() { return reinterpret_cast<TMibNode*>(std::uintptr_t(1)); }
    size_t Probe(QStringView key, size_t hash) const;
    void Grow(size_t capacity);

    std::vector<TSlot> FSlots;
    size_t FCount = 0;
    size_t FUsed = 0; // live entries and tombstones
};
