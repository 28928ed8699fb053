/*
 * Ends a load and reports its progress: cancelling and completion both go through Finish, which
 * records the outcome and then tells listeners through the two virtual hooks.
 */
#include "framework/assets/AssetRequest.h"

#include "framework/core/Log.h"

namespace Talvane::Assets {

void AssetRequest::SetProgress(float progress) {
  if (progress == progress_) return;
  progress_ = progress;
  OnProgressUpdated();
}

void AssetRequest::CancelDownload() {
  if (isDone_ || state_ != AssetRequestState::Downloading || !fileDownloadRequest_) {
    Log::Warning("Cannot cancel request which is currently not downloading file.");
    return;
  }
  // The transfer's own failure (401) arrives later and only cleans up.
  fileDownloadRequest_->CancelDownload();
  // Status and text must be set before Finish, which turns a failure with an empty error into
  // UnknownError.
  statusCode_ = AssetsRequestStatusCode::ClientClosedRequest;
  error_ = "Client closed the request.";
  Finish(false);
}

void AssetRequest::Finish(bool success) {
  if (isDone_) return;
  isSuccessful_ = success;
  if (success) {
    Log::Info("Asset request has been completed.");
  } else if (error_.empty()) {
    statusCode_ = AssetsRequestStatusCode::UnknownError;
    error_ = "Unknown texture request error.";
    Log::Error("Asset request finished with an unknown error.");
  } else {
    Log::ErrorFormat("Asset request finished with an error: \"{0}\".", error_);
  }
  // Keep this request alive while its listeners run.
  auto self = shared_from_this();
  // Progress listeners run here while IsDone() is still false; OnFinished runs with it true and
  // the state Idle.
  SetProgress(1.f);
  isDone_ = true;
  state_ = AssetRequestState::Idle;
  OnFinished();
}

}  // namespace Talvane::Assets
