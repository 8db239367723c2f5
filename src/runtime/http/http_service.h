#pragma once
// A request object of a screen: it sends named text fields to one configured address and reports
// success with the answer parsed as XML (the root element, whose children are read by name), or
// a failure. Reports come on the UI thread, after send() has returned. Destroying the object (with
// its screen) ends it: an answer that arrives later reaches nobody.

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "runtime/events.h"
#include "runtime/http/http_client.h"

namespace rt {

struct Context;

class HttpService {
  public:
    HttpService(Context& ctx, std::string url);
    ~HttpService() = default;
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    std::string url;

    // Each send is one request; several may be under way, each reports once.
    void send(const FormFields& fields);

    // The answer's root element; valid only during the dispatch.
    Signal<const pugi::xml_node&> result;
    // Why the request failed (the address, the connection, the status, the size or the XML).
    Signal<const std::string&> fault;

  private:
    struct Token {
        HttpService* owner;
    };
    Context& ctx_;
    std::shared_ptr<Token> token_ = std::make_shared<Token>(Token{this});
};

}  // namespace rt
