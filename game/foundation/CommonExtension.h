// CommonExtension: small helpers over any key-value map (std::map, std::unordered_map, ...).
#pragma once

#include <utility>

class CommonExtension {
public:
    // Replaces the key's value, or adds the pair when the key is absent.
    template <typename Map, typename Key, typename Value>
    static void AddOrUpdate(Map& map, const Key& key, Value&& value) {
        map.insert_or_assign(key, std::forward<Value>(value));
    }

    // The key's value, or the value type's default (0, false, none) when the key is absent.
    template <typename Map, typename Key>
    static typename Map::mapped_type GetOrDefault(const Map& map, const Key& key) {
        const auto it = map.find(key);
        return it == map.end() ? typename Map::mapped_type{} : it->second;
    }
};
