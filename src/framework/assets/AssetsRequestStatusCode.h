#pragma once
// The statuses an asset request or download ends with, and the request's states.
namespace Talvane::Assets {

struct AssetsRequestStatusCode {
  static constexpr int Success = 0;
  static constexpr int UnknownError = 1;
  static constexpr int ResourceSaveFailed = 100;
  static constexpr int NoSpaceOnDisk = 101;
  static constexpr int ResourceLoadFailed = 200;
  static constexpr int BadWebRequest = 400;
  static constexpr int WebRequestCanceled = 401;
  static constexpr int AlreadyDownloading = 402;
  static constexpr int ClientClosedRequest = 499;
  static constexpr int ServerError = 500;

  // A transfer's status as an asset status: 0, 1, 100, 101, 400, 401 and 500 stay, a
  // destination that exists (102) is a save failure, anything else is unknown.
  static constexpr int AnalyzeFileDownloaderStatusCode(int transferStatus) {
    switch (transferStatus) {
      case 0:
      case 1:
      case 100:
      case 101:
      case 400:
      case 401:
      case 500:
        return transferStatus;
      case 102:
        return ResourceSaveFailed;
      default:
        return UnknownError;
    }
  }
};

enum class AssetRequestState { Idle = 0, Downloading = 1, Loading = 2 };

}  // namespace Talvane::Assets
