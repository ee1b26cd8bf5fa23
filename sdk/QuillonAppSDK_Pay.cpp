/*
 * Turns an order string into a publisher payment and the publisher's answer into a pay callback.
 * StartPay splits the order, converts its price to cents and passes both on through the bridge;
 * OnPayAnswer later reports the outcome to the handler that Initial stored. A malformed order
 * throws before any payment is requested.
 */
#include "sdk/QuillonAppSDK_Pay.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "host/Errors.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/text/Strings.h"
#include "sdk/ParapetSDKApp.h"
#include "sdk/PublisherAnswer.h"
#include "sdk/QuillonAppSDK.h"

namespace resident {

namespace {

// Whole currency units to the cents the publisher takes, refusing what a 32-bit amount cannot hold.
std::int32_t PriceInCents(const std::string& text) {
    std::int64_t units = 0;
    std::string_view trimmed = host::Trim(text);
    // The order's integer reading allows a plus sign; a minus sign is refused below.
    if (trimmed.size() > 1 && trimmed.front() == '+' && trimmed[1] != '-') trimmed.remove_prefix(1);
    // Parsing must consume the whole text: "6.5" stops at the dot and is refused, and digits too
    // large for 64 bits set the error code.
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), units);
    if (error != std::errc() || end != trimmed.data() + trimmed.size())
        throw host::ArgumentError("QuillonAppSDK: the price \"" + text + "\" is not a whole number");
    // The limit is checked before multiplying, so the cast cannot overflow: 2147483647 / 100 gives
    // 21474836 units at most, or 2147483600 cents. A price of "+6" yields 600.
    if (units < 0 || units > std::numeric_limits<std::int32_t>::max() / 100)
        throw host::ArgumentError("QuillonAppSDK: the price " + text + " is out of range");
    return static_cast<std::int32_t>(units * 100);
}

}  // namespace

void QuillonAppSDK_Pay::Initial(PayHandler onPayCallBack) {
    sceneObject().setName("QuillonAppSDK_Pay");
    OnPayCallBack = std::move(onPayCallBack);
    QuillonAppSDK::Initial();
}

void QuillonAppSDK_Pay::StartPay(const std::string& param) {
    auto fields = host::Split(param, '|');
    if (fields.size() < 6) throw host::ArgumentError("QuillonAppSDK: an order needs six fields joined by |");
    // The user info is JSON and may itself hold "|": it is everything after the fifth separator.
    std::string gameUserInfoJson = fields[5];
    // Puts back the separators that Split removed: user info {"a":"b|c"} arrives as two pieces and
    // leaves as one text.
    for (std::size_t i = 6; i < fields.size(); ++i) gameUserInfoJson += "|" + fields[i];
    const std::string& productId = fields[3];
    // The answer may outlive this component, so the callback tests the reference before using it.
    host::Ref<QuillonAppSDK_Pay> self(this);
    PTSDKApp::ParapetSDKApp::getInstance()->pay(fields[0], PriceInCents(fields[1]), fields[2], productId,
                                                fields[4] + "|" + productId, gameUserInfoJson,
                                                [self](const std::string& message) {
                                                    if (self) self->OnPayAnswer(message);
                                                });
}

void QuillonAppSDK_Pay::OnPayAnswer(const std::string& message) {
    host::Log::Info("[QuillonAppSDK] payCb : " + message);
    // The prefix is put in front of the answer, so the first piece of the split below is the
    // verdict even when the answer itself contains "|".
    std::string result = (PublisherAnswer::Parse(message).Code() != 0 ? "fail|" : "success|") + message;
    if (host::Split(result, '|').front() == "success") {
        host::Log::Info("QuillonAppSDK 支付成功 ： " + result);
        if (OnPayCallBack) OnPayCallBack({"QuillonAppSDK", PayCallbackState::PaySuccess, result});
        return;
    }
    host::Log::Info("QuillonAppSDK 支付失败 ： " + result);
    // A failure hands over an empty text, while a success passes the full "success|" result; the
    // failure details appear only in the log.
    if (OnPayCallBack) OnPayCallBack({"QuillonAppSDK", PayCallbackState::PayFailure, ""});
}

}  // namespace resident
