#pragma once
// Tween shortcuts of the interface.
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"

class TweenExtension {
public:
    /// Fades an interface graphic from its current alpha (read when the tween starts) to `alpha` over
    /// `duration` seconds; the colour itself stays. The tween is targeted at the graphic, so killing
    /// the graphic's tweens (or destroying it) stops it.
    static engine::Tween TweenAlpha(engine::Graphic& graphic, float alpha, float duration);
};
