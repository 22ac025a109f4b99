// A small Java program for the tests that run the machine's real JVM. It
// takes the same environment variables as the Java stand-in (java.cpp) and
// writes the same report, without cmdline and argv, which Java does not
// see: TW_STANDIN_REPORT, TW_STANDIN_VARIABLES, TW_STANDIN_SLEEP,
// TW_STANDIN_STDOUT, TW_STANDIN_STDERR and TW_STANDIN_EXIT. Its options are the JVM's input
// arguments (system properties and other options); the key classpath,
// which the stand-in lacks, gives the JVM's class path.
import java.io.FileOutputStream;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

public class TwProbe {
  static String escaped(String text) {
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r");
  }

  static String environment(String name) {
    String value = System.getenv(name);
    return value == null ? "" : value;
  }

  public static void main(String[] args) throws IOException, InterruptedException {
    String report = environment("TW_STANDIN_REPORT");
    if (!report.isEmpty()) {
      StringBuilder text = new StringBuilder("run\n");
      text.append("cwd=").append(escaped(System.getProperty("user.dir"))).append('\n');
      for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
        text.append("option=").append(escaped(option)).append('\n');
      }
      text.append("class=TwProbe\n");
      text.append("classpath=").append(escaped(System.getProperty("java.class.path"))).append('\n');
      for (String arg : args) text.append("arg=").append(escaped(arg)).append('\n');
      List<String> names = new ArrayList<>();
      names.add("JAVA_HOME");
      for (String name : environment("TW_STANDIN_VARIABLES").split(",")) {
        if (!name.isEmpty())
          names.add(name);
      }
      for (String name : names) {
        String value = System.getenv(name);
        if (value == null) {
          text.append("unset.").append(name).append("=\n");
        } else {
          text.append("env.").append(name).append('=').append(escaped(value)).append('\n');
        }
      }
      text.append("end\n");
      try (FileOutputStream out = new FileOutputStream(report, true)) {
        out.write(text.toString().getBytes(StandardCharsets.UTF_8));
      }
    }
    String sleep = environment("TW_STANDIN_SLEEP");
    if (!sleep.isEmpty()) {
      Thread.sleep(Long.parseLong(sleep.trim()));
      if (!report.isEmpty()) {
        try (FileOutputStream out = new FileOutputStream(report, true)) {
          out.write("slept\n".getBytes(StandardCharsets.UTF_8));
        }
      }
    }
    System.out.print(environment("TW_STANDIN_STDOUT"));
    System.err.print(environment("TW_STANDIN_STDERR"));
    System.out.flush();
    System.err.flush();
    String exit = environment("TW_STANDIN_EXIT");
    System.exit(exit.isEmpty() ? 0 : Integer.parseInt(exit.trim()));
  }
}
