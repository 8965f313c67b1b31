#include "internal/transcode/local_input.h"

#include <string_view>

#include "internal/platform/base/ascii.h"

namespace tavo::transcode {
namespace {

// The demuxers of ffmpeg 5.1 that read the one file they are given (video, audio, subtitle and
// picture formats). A demuxer missing here is refused: a newer ffmpeg's additions are judged
// before they are used.
constexpr const char* kSingleFile =
    "3dostr,4xm,aa,aac,aax,ac3,ace,acm,act,adf,adp,ads,adx,aea,afc,aiff,aix,alaw,alias_pix,alp,"
    "amr,amrnb,amrwb,anm,apc,ape,apm,apng,aptx,aptx_hd,aqtitle,argo_asf,argo_brp,argo_cvg,asf,"
    "asf_o,ass,ast,au,av1,avi,avr,avs,avs2,avs3,bethsoftvid,bfi,bfstm,bin,bink,binka,bit,"
    "bitpacked,bmp_pipe,bmv,boa,brender_pix,brstm,c93,caf,cavsvideo,cdg,cdxl,cine,codec2,"
    "codec2raw,cri_pipe,data,daud,dcstr,dds_pipe,derf,dfa,dfpwm,dhav,dirac,dnxhd,dpx_pipe,dsf,"
    "dsicin,dss,dts,dtshd,dv,dvbsub,dvbtxt,dxa,ea,ea_cdata,eac3,epaf,exr_pipe,f32be,f32le,"
    "f64be,f64le,ffmetadata,film_cpk,filmstrip,fits,flac,flic,flv,frm,fsb,fwse,g722,g723_1,"
    "g726,g726le,g729,gdv,gem_pipe,genh,gif,gif_pipe,gsm,gxf,h261,h263,h264,hca,hcom,hevc,hnm,"
    "ico,idcin,idf,iff,ifv,ilbc,image2pipe,ingenient,ipmovie,ipu,ircam,iss,iv8,ivf,ivr,"
    "j2k_pipe,jacosub,jpeg_pipe,jpegls_pipe,jpegxl_pipe,jv,kux,kvag,libgme,libopenmpt,live_flv,"
    "lmlm4,loas,lrc,luodat,lvf,lxf,m4v,matroska,webm,mca,mcc,mgsts,microdvd,mjpeg,mjpeg_2000,"
    "mlp,mm,mmf,mods,moflex,mov,mp4,m4a,3gp,3g2,mj2,mp3,mpc,mpc8,mpeg,mpegts,mpegtsraw,"
    "mpegvideo,mpjpeg,mpl2,mpsub,msf,msnwctcp,msp,mtaf,mtv,mulaw,musx,mv,mvi,mxf,mxg,nc,"
    "nistsphere,nsp,nsv,nut,nuv,obu,ogg,oma,paf,pam_pipe,pbm_pipe,pcx_pipe,pfm_pipe,pgm_pipe,"
    "pgmyuv_pipe,pgx_pipe,phm_pipe,photocd_pipe,pictor_pipe,pjs,pmp,png_pipe,pp_bnk,ppm_pipe,"
    "psd_pipe,psxstr,pva,pvf,qcp,qdraw_pipe,qoi_pipe,r3d,rawvideo,realtext,redspark,rl2,rm,roq,"
    "rpl,rsd,rso,s16be,s16le,s24be,s24le,s32be,s32le,s337m,s8,sami,sbc,sbg,scc,scd,sdr2,sds,"
    "sdx,ser,sga,sgi_pipe,shn,siff,simbiosis_imx,sln,smjpeg,smk,smush,sol,sox,spdif,srt,stl,"
    "subviewer,subviewer1,sunrast_pipe,sup,svag,svg_pipe,svs,swf,tak,tedcaptions,thp,"
    "tiertexseq,tiff_pipe,tmv,truehd,tta,tty,txd,ty,u16be,u16le,u24be,u24le,u32be,u32le,u8,"
    "v210,v210x,vag,vbn_pipe,vc1,vc1test,vidc,vividas,vivo,vmd,voc,vpk,vplayer,vqf,w64,wav,"
    "wc3movie,webm_dash_manifest,webp_pipe,webvtt,wsaud,wsd,wsvqa,wtv,wv,wve,xa,xbin,xbm_pipe,"
    "xmv,xpm_pipe,xvag,xwd_pipe,xwma,yop,yuv4mpegpipe";

// Demuxers that open more than the file: playlists and manifests (their segments), concat and
// IMF lists, image2 (a numbered pattern), mlv and vobsub (companion files), stream descriptions
// (network connections), lavfi (a filter graph can read any file), scripts and devices.
constexpr const char* kFurtherFiles =
    "hls,applehttp,dash,concat,imf,image2,mlv,vobsub,sdp,rtp,rtsp,sap,lavfi,avisynth,vapoursynth,"
    "alsa,fbdev,iec61883,jack,kmsgrab,libcdio,libdc1394,openal,oss,pulse,video4linux2,v4l2,x11grab";

// The demuxers of still pictures: image2 (a picture found by its name) and the picture pipes
// (found by its bytes). gif is left out: it also carries animations.
constexpr const char* kStillPictures =
    "image2,image2pipe,alias_pix,brender_pix,bmp_pipe,cri_pipe,dds_pipe,dpx_pipe,exr_pipe,gem_pipe,"
    "gif_pipe,j2k_pipe,jpeg_pipe,jpegls_pipe,jpegxl_pipe,pam_pipe,pbm_pipe,pcx_pipe,pfm_pipe,"
    "pgm_pipe,pgmyuv_pipe,pgx_pipe,phm_pipe,photocd_pipe,pictor_pipe,png_pipe,ppm_pipe,psd_pipe,"
    "qdraw_pipe,qoi_pipe,sgi_pipe,sunrast_pipe,svg_pipe,tiff_pipe,vbn_pipe,webp_pipe,xbm_pipe,"
    "xpm_pipe,xwd_pipe";

// Whether any of the comma-separated names of `names` is in the comma-separated `list`.
bool anyIn(std::string_view names, std::string_view list) {
  while (!names.empty()) {
    const auto comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    for (std::string_view rest = list; !rest.empty();) {
      const auto end = rest.find(',');
      if (!name.empty() && rest.substr(0, end) == name) return true;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  return false;
}

// ffmpeg's refusal, logged by the input's context under the detected format's names:
// "[hls @ 0x55c5246a4dc0] Format not on whitelist '...'".
constexpr std::string_view kNotOnWhitelist = "] Format not on whitelist";

}  // namespace

std::vector<std::string> localInputOptions() {
  return {"-protocol_whitelist", "file", "-format_whitelist", kSingleFile};
}

std::vector<std::string> localInput(const std::string& path) {
  auto args = localInputOptions();
  args.insert(args.end(), {"-i", path});
  return args;
}

std::vector<std::string> imageInput(const std::string& path) {
  return {"-protocol_whitelist",
          "file",
          "-format_whitelist",
          "png_pipe,jpeg_pipe,webp_pipe,gif,bmp_pipe",
          "-i",
          path};
}

std::vector<std::string> packageInput(const std::string& playlist) {
  std::vector<std::string> args = {"-protocol_whitelist", "file,crypto", "-format_whitelist",
                                   "hls,mpegts,mov,mp4"};
  // "key" has no extension: the names are judged by checkPackagePlaylist instead.
  args.insert(args.end(), {"-f", "hls", "-allowed_extensions", "ALL", "-i", playlist});
  return args;
}

std::vector<std::string_view> playlistReferences(std::string_view playlist) {
  std::vector<std::string_view> names;
  // Lines as ffmpeg cuts them: at a line feed, a carriage return or a NUL byte, trailing white
  // space dropped; a line is a tag only when "#" is its very first character.
  while (!playlist.empty()) {
    const auto end = playlist.find_first_of(std::string_view("\n\r\0", 3));
    std::string_view line = playlist.substr(0, end);
    playlist = end == std::string_view::npos ? std::string_view() : playlist.substr(end + 1);
    while (!line.empty() && isAsciiSpace(line.back())) line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() != '#') {
      names.push_back(line);
      continue;
    }
    // Every URI attribute of a tag (the key, the initialisation segment), quoted or not.
    for (auto at = findIgnoreAsciiCase(line, "URI="); at != std::string_view::npos;) {
      std::string_view value = line.substr(at + 4);
      if (value.starts_with('"'))
        value = value.substr(1, value.find('"', 1) - 1);
      else
        value = value.substr(0, value.find(','));
      names.push_back(value);
      const auto next = findIgnoreAsciiCase(line.substr(at + 4), "URI=");
      at = next == std::string_view::npos ? next : at + 4 + next;
    }
  }
  return names;
}

Error checkPackagePlaylist(std::string_view playlist) {
  auto plainName = [](std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
  };
  for (std::string_view name : playlistReferences(playlist))
    if (!plainName(name)) return Error("播放列表指向别处的文件: " + std::string(name));
  return {};
}

bool readsOneFile(std::string_view demuxer) {
  return anyIn(demuxer, kSingleFile);
}

bool opensFurtherFiles(std::string_view demuxer) {
  return anyIn(demuxer, kFurtherFiles);
}

bool readsStillPictures(std::string_view demuxer) {
  return anyIn(demuxer, kStillPictures);
}

bool namesImageSequence(std::string_view path) {
  // image2's patterns: a frame number ("%d", "%03d") or an escaped glob ("%*", "%?", "%[", "%{");
  // "%%" is a plain percent sign.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    if (path[i] != '%') continue;
    std::size_t j = i + 1;
    if (path[j] == '%') {
      i = j;
      continue;
    }
    if (std::string_view("*?[{").find(path[j]) != std::string_view::npos) return true;
    while (j < path.size() && path[j] >= '0' && path[j] <= '9') ++j;
    if (j < path.size() && path[j] == 'd') return true;
  }
  return false;
}

std::optional<std::string> refusedFormatName(std::string_view output) {
  const auto at = output.find(kNotOnWhitelist);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view before = output.substr(0, at);
  const auto open = before.rfind('[');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view name = before.substr(open + 1);
  return std::string(name.substr(0, name.find(" @ ")));
}

Error refusal(const std::string& format, std::string_view path) {
  if (format == "image2" && !path.empty() && !namesImageSequence(path)) return pictureRefusal(format);
  if (opensFurtherFiles(format))
    return Error::typed("这个文件是播放列表或索引（" + format + "），会读取电脑上别的文件，不能当作视频",
                        RefusedFormat{format});
  return Error::typed("不支持这种文件格式（" + format + "）", RefusedFormat{format});
}

Error pictureRefusal(const std::string& format) {
  return Error::typed(kPictureRefusal, RefusedFormat{format});
}

}  // namespace tavo::transcode
