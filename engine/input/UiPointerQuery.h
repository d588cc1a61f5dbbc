// UiPointerQuery: lets input readers ask the UI whether a pointer is over a UI element.
// The UI system installs itself while it runs; with none installed no pointer is over UI.
#pragma once

namespace engine {

class IUiPointerQuery {
public:
    virtual ~IUiPointerQuery() = default;
    // True when the pointer (a finger id, or the mouse's id) is over an element that catches
    // pointers, as of this frame's input.
    virtual bool IsPointerOverUi(int pointerId) const = 0;
};

namespace detail {
inline IUiPointerQuery*& UiPointerQuerySlot() {
    static IUiPointerQuery* query = nullptr;
    return query;
}
} // namespace detail

inline void SetUiPointerQuery(IUiPointerQuery* query) { detail::UiPointerQuerySlot() = query; }
inline IUiPointerQuery* GetUiPointerQuery() { return detail::UiPointerQuerySlot(); }
// Convenience for readers: false when no UI is installed.
inline bool IsPointerOverUi(int pointerId) {
    const IUiPointerQuery* query = GetUiPointerQuery();
    return query && query->IsPointerOverUi(pointerId);
}

} // namespace engine
