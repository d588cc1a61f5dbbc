// DragPanel: an invisible UI panel over the range view that turns finger drags (or mouse
// movement on a desktop) into a smoothed look delta for the player's view.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"
#include "engine/ui/EventHandlers.h"

class IDragPanel {
public:
    virtual ~IDragPanel() = default;
    virtual glm::vec2 Delta() const = 0;
};

class DragPanel : public engine::Component,
                  public IDragPanel,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler {
public:
    static void DeclareFields(engine::FieldSet<DragPanel>& f);

    glm::vec2 Delta() const override { return GetMouseLook(); }
    glm::vec2 GetMouseLook() const;
    // 0 keeps the current sensitivity; any other value sets it to the designer's plus (val, val).
    void UpdateSensitivity(float val);
    bool Dragging() const { return _dragging; }
    glm::vec2 MouseLookSensitivity() const { return _mouseLookSensitivity; }
    const std::vector<glm::vec2>& Buffer() const { return _bufferList; }

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

protected:
    void OnCreated() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    glm::vec2 Sample() const;

    int _bufferCount = 5;
    float _smoothWeight = 0.5f;
    glm::vec2 _mouseLookSensitivity{1.0f, 1.0f};
    float _sensitivity = 0.1f;
    glm::vec2 savedMouseLookSense{1.0f, 1.0f};
    std::vector<glm::vec2> _bufferList;
    bool _dragging = false;
    int _pointerId = 0;
};
