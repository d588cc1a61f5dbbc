// The older level-chooser flow, kept for the "1 LevelChooser" scene: a group panel and a level
// panel (shown when "lastLevelGroup" was ever stored), display-only level tiles ("LEVEL n" or a
// lock) and a bullets alert. The game manager picks each gun's next stage by itself, so a tile's
// click does nothing unless a caller gives it one.
//
// Designer fields: UIManagerForLevelChooser "GroupPanel", "LevelPanel", "_tilePref",
// "_tileContainer", "_gunId"; LevelUITileScript "_text", "_lockImage", "_bottomHeader";
// BulletsAlertPannelScript "_description"; UIManager "confirmationPopUp".
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/range/Level.h"

namespace engine {
class Button;
class Text;
} // namespace engine
class ConfirmationPopUp;

template <typename T>
class ITileUI {
public:
    virtual ~ITileUI() = default;
    virtual void InitUI(T t, std::function<void()> callback) = 0;
};

class LevelUITileScript : public engine::Component {
public:
    struct LevelUITile {
        Level lvl;
        bool isLocked = true;
        int star = 0;
    };
    static void DeclareFields(engine::FieldSet<LevelUITileScript>& f);
    void InitUI(const LevelUITile& tile, std::function<void()> callback);

private:
    engine::Handle<engine::Text> _text;
    engine::Handle<engine::SceneObject> _lockImage, _bottomHeader;
    engine::Handle<engine::Button> _button;
    bool listening_ = false;
    std::function<void()> callback_;
};

class BulletsAlertPannelScript : public engine::Component, public ITileUI<int> {
public:
    static void DeclareFields(engine::FieldSet<BulletsAlertPannelScript>& f);
    void InitUI(int bullets, std::function<void()> callback) override;

private:
    engine::Handle<engine::Text> _description;
};

class UIManagerForLevelChooser : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<UIManagerForLevelChooser>& f);
    static UIManagerForLevelChooser* instance() { return instance_.Get(); }
    void LoadScene(const std::string& name);
    void LoadMain() { LoadScene("Main"); }

protected:
    void OnCreated() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;

private:
    void FillLevels();

    engine::Handle<engine::SceneObject> GroupPanel, LevelPanel;
    engine::TemplateRef _tilePref;
    engine::Handle<engine::SceneObject> _tileContainer;
    std::string _gunId = "0";
    inline static engine::Handle<UIManagerForLevelChooser> instance_;
};

// The level chooser's own holder of the shared confirmation pop-up.
class LevelChooserUIManager : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<LevelChooserUIManager>& f);
    static LevelChooserUIManager* instance() { return instance_.Get(); }
    ConfirmationPopUp* confirmationPopUp() const { return _confirmationPopUp.Get(); }

protected:
    void OnCreated() override { instance_ = this; }

private:
    engine::Handle<ConfirmationPopUp> _confirmationPopUp;
    inline static engine::Handle<LevelChooserUIManager> instance_;
};
