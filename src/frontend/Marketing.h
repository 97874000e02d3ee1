// Marketing: the cross-promotion buttons. At start each button takes the look of
// its icon; marketingLink(1..3) opens the store page of the promoted game whose
// identifier is links[val - 1]; any other number is only logged.
// Scene fields:
//   buttons  the promotion buttons (objects with a UiImage). Default none
//   icons    UiImages whose look (shape, colour, corners) the buttons take, in order
//   links    store identifiers of the promoted games; element 0 is promotion 1
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;
class UiImage;

class Marketing : public Component {
public:
    std::vector<Ref<Object>> buttons;
    std::vector<Ref<UiImage>> icons;
    std::vector<std::string> links;

    void marketingLink(int val);

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
