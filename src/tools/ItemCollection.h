// Owning ordered collections of items, the common base of the model's and the profiles' lists.
#pragma once

#include <memory>
#include <vector>

// An owning, ordered collection of items; Add appends a default item and returns it.
template <class T> class TItemCollection {
public:
    TItemCollection() = default;
    TItemCollection(const TItemCollection&) = delete;
    TItemCollection& operator=(const TItemCollection&) = delete;

    int Count() const { return int(FItems.size()); }
    T* Items(int index) const { return FItems[size_t(index)].get(); }
    T* Add()
    {
        FItems.push_back(std::make_unique<T>());
        return FItems.back().get();
    }
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Clear() { FItems.clear(); }
    void AssignItems(const TItemCollection& source)
    {
        if (&source == this)
            return;
        FItems.clear();
        FItems.reserve(source.FItems.size());
        for (const auto& item : source.FItems)
            Add()->Assign(*item);
    }

protected:
    std::vector<std::unique_ptr<T>> FItems;
};
