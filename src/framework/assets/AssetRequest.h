#pragma once
// What a load of a configured or temporary resource answers at once: its state, its
// progress and, once done, its outcome. TextureRequest and BundleRequest carry what was
// loaded and announce progress and the end. Main thread only.
#include <memory>
#include <string>

#include "engine/Texture.h"
#include "framework/assets/AssetFileDownloadRequest.h"
#include "framework/assets/AssetsRequestStatusCode.h"
#include "framework/core/Event.h"

namespace Talvane::Assets {

class AssetBundle;

class IAssetRequest {
 public:
  virtual ~IAssetRequest() = default;
  virtual std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest() const = 0;
  virtual AssetRequestState State() const = 0;
  virtual bool IsDone() const = 0;
  virtual bool IsSuccessful() const = 0;
  virtual std::string Error() const = 0;
  virtual int StatusCode() const = 0;
  virtual float Progress() const = 0;  // 0 to 1
};

class AssetRequest : public IAssetRequest, public std::enable_shared_from_this<AssetRequest> {
 public:
  std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest() const override {
    return fileDownloadRequest_;
  }
  AssetRequestState State() const override { return state_; }
  bool IsDone() const override { return isDone_; }
  bool IsSuccessful() const override { return isSuccessful_; }
  std::string Error() const override { return error_; }
  int StatusCode() const override { return statusCode_; }
  float Progress() const override { return progress_; }

  // Stops the running transfer: the request ends at once as failed with 499. A request that
  // is not downloading only logs a warning.
  void CancelDownload();

  // The service's side.
  void SetState(AssetRequestState state) { state_ = state; }
  void SetProgress(float progress);
  void SetError(std::string error) { error_ = std::move(error); }
  void SetStatusCode(int statusCode) { statusCode_ = statusCode; }
  void SetFileDownloadRequest(std::shared_ptr<AssetFileDownloadRequest> request) {
    fileDownloadRequest_ = std::move(request);
  }
  const std::shared_ptr<AssetFileDownloadRequest>& Transfer() const { return fileDownloadRequest_; }
  // Ends the request once; later calls are ignored.
  void Finish(bool success);

 protected:
  virtual void OnProgressUpdated() {}
  virtual void OnFinished() {}

 private:
  std::shared_ptr<AssetFileDownloadRequest> fileDownloadRequest_;
  AssetRequestState state_ = AssetRequestState::Idle;
  bool isDone_ = false;
  bool isSuccessful_ = false;
  std::string error_;
  int statusCode_ = AssetsRequestStatusCode::Success;
  float progress_ = 0.f;
};

class TextureRequest : public AssetRequest {
 public:
  rampline::engine::TexturePtr LoadedTexture;
  Event<TextureRequest&> Finished;
  Event<TextureRequest&> ProgressUpdated;

 protected:
  void OnProgressUpdated() override { ProgressUpdated(*this); }
  void OnFinished() override { Finished(*this); }
};

class BundleRequest : public AssetRequest {
 public:
  std::shared_ptr<AssetBundle> Bundle;
  Event<BundleRequest&> Finished;
  Event<BundleRequest&> ProgressUpdated;

 protected:
  void OnProgressUpdated() override { ProgressUpdated(*this); }
  void OnFinished() override { Finished(*this); }
};

}  // namespace Talvane::Assets
