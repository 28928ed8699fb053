// JsonHttpContent: an HTTP request body holding the compact JSON text of a record, for the
// promotion server and impression uploads. Only UTF-8 is produced, the encoding JSON requires.
#pragma once

#include <string>
#include <utility>

#include "framework/core/HttpClient.h"
#include "framework/core/JsonSerialization.h"

namespace Talvane::Network {

class JsonHttpContent {
 public:
  static constexpr const char* kContentType = "application/json";

  template <class T>
  explicit JsonHttpContent(const T& record)
      : text_(Serialization::Json::SerializeToString(record)) {}

  const std::string& Text() const { return text_; }
  const char* ContentType() const { return kContentType; }

  // A POST of this body to `url`.
  HttpRequest ToPostRequest(std::string url) const {
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = std::move(url);
    request.body = text_;
    request.contentType = kContentType;
    return request;
  }

 private:
  std::string text_;
};

}  // namespace Talvane::Network
