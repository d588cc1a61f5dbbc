#include "game/foundation/CenterAligner.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

void CenterAligner::DeclareFields(engine::FieldSet<CenterAligner>& f) {
    f.Add("sampleTile", &CenterAligner::sampleTile);
    f.Add("horizontalLayoutGroup", &CenterAligner::horizontalLayoutGroup);
}

int CenterAligner::MarginFor(float viewportWidth, float tilePreferredWidth) {
    return static_cast<int>(std::trunc(viewportWidth * 0.5f - tilePreferredWidth * 0.5f)) + 5;
}

// On every enable, not once: a strip made inside a panel that is shut again at once (the
// workshop's build panel) loses the routine before it has run, and would drag with no margin.
void CenterAligner::OnEnabled() { StartRoutine(AlignNextFrame()); }

float CenterAligner::SampleTileWidth() {
    // Built once, inactive, only to read its preferred width.
    engine::SceneObject& holder = GetWorld().CreateObject("CenterAligner sample");
    holder.SetActive(false);
    float width = 0.0f;
    if (engine::SceneObject* tile = engine::Instantiate(sampleTile, &holder)) {
        if (auto* element = tile->GetComponent<engine::LayoutElement>())
            width = element->PreferredWidth();
        else if (auto* rect = tile->GetComponent<engine::RectTransform>())
            width = rect->GetRect().width;
    }
    GetWorld().DestroyNow(holder);
    return width;
}

engine::Task CenterAligner::AlignNextFrame() {
    co_await engine::NextFrame();
    engine::HorizontalLayoutGroup* group = horizontalLayoutGroup.Get();
    engine::ScrollRect* scroll = Owner().GetComponent<engine::ScrollRect>();
    if (!group || !scroll) {
        engine::Log::Error(Path() + ": CenterAligner needs a scroll view on its object and a layout group");
        co_return;
    }
    const int margin = MarginFor(scroll->Viewport().GetRect().width, SampleTileWidth());
    engine::Padding padding = group->GetPadding();
    padding.left = margin;
    padding.right = margin;
    group->SetPadding(padding);
}
