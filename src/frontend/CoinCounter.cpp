/*
 * Polls the saved balance each frame but sets the text only on a change; enabling the component
 * clears shown_, which forces a fresh write.
 */
#include "frontend/CoinCounter.h"

#include "frontend/MenuHelpers.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Prefs.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"

namespace bp {

void CoinCounter::onUpdate(float) {
    const float coins = engine().prefs().getFloat(GameConstants::currency, 0.f);
    if (shown_ && coins == amount_) return;
    UiText* t = getComponent<UiText>();
    // Nothing is recorded without a text component, so the next frame tries again.
    if (!t) return;
    shown_ = true;
    amount_ = coins;
    t->setText(menu::floatText(coins));
}

void CoinCounter::reflect(Registry& r) { r.add<CoinCounter>("CoinCounter"); }

}  // namespace bp
