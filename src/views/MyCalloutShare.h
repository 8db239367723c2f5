#pragma once
// The share callout that a screen opens above its share button: a Facebook, a tweet and an
// e-mail icon. It has no handlers of its own: a tap on an icon runs only what the owning screen
// attached to it and leaves the callout open, and an icon without a handler does nothing.

#include <memory>

#include "runtime/callout.h"
#include "runtime/context.h"
#include "runtime/display.h"

class MyCalloutShare : public rt::Callout {
  public:
    explicit MyCalloutShare(rt::Context& ctx);

    // Control ids "fb", "twitter" and "email", after their pictures: the owning screens use
    // facebookIcon, tweetIcon ... for their own controls.
    std::shared_ptr<rt::Image> facebookIcon;  // Facebook
    std::shared_ptr<rt::Image> tweetIcon;     // tweet
    std::shared_ptr<rt::Image> emailIcon;     // e-mail
    // hgroup2 is the row; hgroup3 keeps the two promotional icons together within it.
    std::shared_ptr<rt::Group> hgroup2, hgroup3;

    // Opens above the anchor, centred on it; not modal. A tap on `content` closes it again.
    void openAbove(const rt::DisplayObject& anchor, rt::DisplayObject& content);

  private:
    rt::Context& ctx_;
};
