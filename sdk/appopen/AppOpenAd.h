#pragma once
// A loaded app-open ad: shown once, then reporting opened, then closed or
// failed; paid and impression events on the way. Events are raised on the
// main thread.
#include "engine/core/Event.h"
#include "sdk/appopen/AppOpenTypes.h"

class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void show() = 0;
    virtual AppOpenResponseInfo responseInfo() const = 0;

    engine::Event<> onAdFullScreenContentOpened;
    engine::Event<> onAdFullScreenContentClosed;
    engine::Event<const AppOpenAdError&> onAdFullScreenContentFailed;
    engine::Event<> onAdImpressionRecorded;
    engine::Event<const AppOpenAdValue&> onAdPaid;
};
