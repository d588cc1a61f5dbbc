// CenterAligner: pads a horizontal scroll view's layout so that its first and last tiles can
// be scrolled to the centre. It works one frame after each enable, once the layout exists.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"

#include "engine/ui/LayoutGroup.h"

class CenterAligner : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<CenterAligner>& f);

    // The inner margin the aligner sets: trunc(viewport width / 2 - tile width / 2) + 5.
    static int MarginFor(float viewportWidth, float tilePreferredWidth);

protected:
    void OnEnabled() override;

private:
    engine::Task AlignNextFrame();

    float SampleTileWidth();

    engine::TemplateRef sampleTile; // a tile template; its root's preferred width is read
    engine::Handle<engine::HorizontalLayoutGroup> horizontalLayoutGroup;
};
