#pragma once
// Stands in for the report pack's sub-panel (TLRSubPanel): a template of positioned items that a
// grid cell prints at its own top-left corner, as often as the report asks. It owns its items
// and prints them in the order they were added, so an item reads the canvas font the item before
// it left. TLRItemContainer is the item list that layout panels share.
#include "platform/report/LRItem.h"

#include <memory>
#include <utility>
#include <vector>

namespace report {

class TLRItemContainer {
public:
    // Adds an item owned by the container, positioned relative to it.
    template <class T, class... Args>
    T* Add(Args&&... args) {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = item.get();
        items_.push_back(std::move(item));
        return raw;
    }
    const std::vector<std::unique_ptr<TLRCustomItem>>& Items() const { return items_; }

    // Prints every item with its rectangle placed at (left, top) in report units.
    void PrintItems(TLRCanvas& canvas, int left, int top, TPrintStatus status) const;

private:
    std::vector<std::unique_ptr<TLRCustomItem>> items_;
};

class TLRSubPanel : public TLRItemContainer {
public:
    TLRSubPanel() = default;
    TLRSubPanel(int width, int height) : Width(width), Height(height) {}

    int Width = 0;
    int Height = 0;

    void Print(TLRCanvas& canvas, int left, int top, TPrintStatus status) const {
        PrintItems(canvas, left, top, status);
    }
};

} // namespace report
