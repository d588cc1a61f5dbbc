// RememberedItems: the items of a designer list, handed out behind their interface. They are
// made from the list on the first read and kept, so every reader shares the same items (and
// whatever wraps them); a list set in their place replaces them for good.
#pragma once

#include <memory>
#include <vector>

template <typename Interface, typename Item>
class RememberedItems {
public:
    using List = std::vector<std::shared_ptr<const Interface>>;

    const List& Get(const std::vector<Item>& designed) {
        if (!set_) {
            for (const Item& item : designed) items_.push_back(std::make_shared<Item>(item));
            set_ = true;
        }
        return items_;
    }
    void Set(List items) {
        items_ = std::move(items);
        set_ = true;
    }

private:
    List items_;
    bool set_ = false;
};
