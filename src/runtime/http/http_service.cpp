/*
 * Posts the fields through the context's HTTP client and turns the answer into one of two signals,
 * result for parsed XML and fault for anything else.
 */
#include "runtime/http/http_service.h"

#include "runtime/clock.h"
#include "runtime/context.h"

namespace rt {

HttpService::HttpService(Context& ctx, std::string address) : url(std::move(address)), ctx_(ctx) {}

void HttpService::send(const FormFields& fields) {
    // The callback holds a weak token instead of this; the object owns the token, so a late answer
    // finds it expired.
    std::weak_ptr<Token> token = token_;
    auto report = [token](const HttpResult& r) {
        // The screen may be gone by now, together with this object.
        auto alive = token.lock();
        if (!alive) return;
        HttpService& self = *alive->owner;
        if (!r.ok) {
            self.fault.emit(r.error);
            return;
        }
        // Owns the parsed tree, so the node given to listeners dies when this callback returns.
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(r.body.data(), r.body.size());
        if (!parsed || !doc.document_element()) {
            self.fault.emit(std::string("the answer is not XML: ") + parsed.description());
            return;
        }
        self.result.emit(doc.document_element());
    };
    if (!ctx_.http) {
        ctx_.clock->post([report] { report(HttpResult{false, 0, {}, "no HTTP client"}); });
        return;
    }
    HttpRequest request;
    request.url = url;
    request.fields = fields;
    ctx_.http->fetch(std::move(request), report);
}

}  // namespace rt
