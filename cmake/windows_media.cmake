# The system libraries the Windows back ends of sound and PNG link against:
# COM (ole32, uuid) for all of them, WASAPI (platform/audio_win32.cpp), Media
# Foundation and a memory stream (mfplat, mfreadwrite, mfuuid, shlwapi;
# platform/audio_mp3_win32.cpp), WIC (windowscodecs; ogl/png_wic.cpp and the
# capture's stills, capture/frame_png_wic.cpp). Under Wine, Media
# Foundation decodes MP3 through GStreamer: gstreamer1.0-plugins-base and
# -good must be installed where the programs run (tools/measure/windows_media_check.sh
# installs them).
set(SHOW_WINDOWS_MEDIA_LIBS mfplat mfreadwrite mfuuid shlwapi windowscodecs ole32 uuid)
