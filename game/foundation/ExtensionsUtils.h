// ExtensionsUtils: class-wide helpers over transforms and sequences.
#pragma once

#include <cstddef>
#include <iterator>
#include <limits>
#include <string>

namespace engine {
class Transform;
}

class ExtensionsUtils {
public:
    // The names of the transform's object and all its ancestors, root first, joined with "/".
    static std::string GetFullPath(const engine::Transform& transform);

    // The index of the element with the smallest selector value, the earliest on ties. An empty
    // sequence, or one in which no value is below the largest finite float, gives 0.
    template <typename Sequence, typename Selector>
    static std::size_t FindMinIndex(const Sequence& sequence, Selector selector) {
        std::size_t index = 0;
        FindMinImpl(sequence, selector, index);
        return index;
    }

    // The element chosen as by FindMinIndex; the element type's default value (none for
    // pointers and handles) when no element qualifies.
    template <typename Sequence, typename Selector>
    static auto FindMin(const Sequence& sequence, Selector selector) {
        using Element = std::decay_t<decltype(*std::begin(sequence))>;
        std::size_t index = 0;
        if (!FindMinImpl(sequence, selector, index)) return Element{};
        auto it = std::begin(sequence);
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        return Element(*it);
    }

private:
    // False when no value was below the largest finite float.
    template <typename Sequence, typename Selector>
    static bool FindMinImpl(const Sequence& sequence, Selector& selector, std::size_t& index) {
        float min = std::numeric_limits<float>::max();
        bool found = false;
        std::size_t i = 0;
        for (const auto& element : sequence) {
            const float value = static_cast<float>(selector(element));
            if (value < min) {
                min = value;
                index = i;
                found = true;
            }
            ++i;
        }
        return found;
    }
};
