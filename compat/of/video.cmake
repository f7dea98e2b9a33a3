# Video player on GStreamer.
