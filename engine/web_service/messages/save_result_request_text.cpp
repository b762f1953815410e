#include "web_service/messages/save_result_request_text.h"

#include <exception>

#include <fmt/format.h>

#include "web_service/messages/json_members.h"

namespace korvi::web_service {

std::expected<std::string, std::string> saveResultRequestText(SaveResultRequest const& request) {
    return writeMessage(request);
}

// Not readMessage: the JSON library's texts and the member readers' texts may quote
// the input ("last read: …", "no enum from name: …"). The library's error ids are
// unique across its exception classes, so an id alone names the failure.
std::expected<SaveResultRequest, std::string> parseSaveResultRequest(std::string_view text) {
    try {
        Json const document = json::parseStrict(text);
        SaveResultRequest request{};
        from_json(document, request);
        return request;
    } catch (Json::parse_error const& error) {
        return std::unexpected(fmt::format("not JSON: error {} at byte {}", error.id, error.byte));
    } catch (Json::exception const& error) {
        return std::unexpected(fmt::format("not an upload record: JSON error {}", error.id));
    } catch (std::exception const&) {
        return std::unexpected(std::string("not an upload record: a member holds a value of no known form"));
    }
}

}  // namespace korvi::web_service
