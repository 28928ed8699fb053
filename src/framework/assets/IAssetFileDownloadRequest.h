#pragma once
// One download into the assets cache as its callers see it: where it goes, for which
// version, and how it ended.
#include <cstdint>
#include <string>

namespace Talvane::Assets {

class IAssetFileDownloadRequest {
 public:
  virtual ~IAssetFileDownloadRequest() = default;
  // Relative to the persistent data directory; gains the data file's extension on success.
  virtual std::string relativeSavePath() const = 0;
  virtual std::uint32_t version() const = 0;
  virtual bool IsDone() const = 0;
  virtual bool IsSuccessful() const = 0;
  virtual int StatusCode() const = 0;  // an AssetsRequestStatusCode
  // The absolute path of the data file once downloaded.
  virtual std::string DownloadedFileLocation() const = 0;
  // The absolute path of relativeSavePath.
  virtual std::string DestinationPath() const = 0;
  virtual std::string FileUrl() const = 0;
  virtual std::string Error() const = 0;
};

}  // namespace Talvane::Assets
