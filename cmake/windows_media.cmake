# The system libraries the Windows back ends of audio and PNG link against
# (platform/audio_win32.cpp: WASAPI; platform/audio_mp3_mf.cpp: Media
# Foundation; ogl/png_wic.cpp: WIC). Under Wine, Media Foundation decodes MP3
# through GStreamer: gstreamer1.0-plugins-base and -good must be installed
# where the programs run (tools/measure/windows_media_check.sh installs them).
set(SHOW_WINDOWS_MEDIA_LIBS mfplat mfreadwrite mfuuid shlwapi windowscodecs ole32 uuid)
